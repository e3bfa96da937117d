#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <utility>
#include <vector>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkType.h>

#include "core/MolvraLibExport.h"

// A quadric-decimation reduction of a mesh, made on a worker thread from a
// copy of the mesh when the mesh is set, and kept until the mesh's geometry
// changes (its points or cells; colours, normals and links leave it as it
// is). Asking waits for the worker; a superseded or destroyed reduction is
// cut short, and destruction waits for every worker.
class KeptReduction {
 public:
  // The target reduction for a mesh of that many points.
  using Rule = double (*)(vtkIdType points);
  // The case file's: about 30,000 points left, with the ratio and its
  // complement in single precision. The reduced copy's: 90 percent.
  static double CaseFileJawRule(vtkIdType points);
  static double ReducedCopyRule(vtkIdType points);

  explicit KeptReduction(Rule rule);
  ~KeptReduction();
  KeptReduction(const KeptReduction&) = delete;
  KeptReduction& operator=(const KeptReduction&) = delete;

  // Copies the mesh now and reduces the copy on a worker thread (queued
  // while a KeptReductionHold lives); an earlier result is dropped.
  void Start(vtkPolyData* mesh);
  // Starts again when the mesh changed since the last start.
  void Refresh(vtkPolyData* mesh);
  // The reduction of the mesh as it is now; the kept object, not to be changed.
  vtkSmartPointer<vtkPolyData> Get(vtkPolyData* mesh);
  // Makes now, side by side on the shared worker pool at normal priority,
  // every reduction of the list not made yet (a save is about to ask for
  // them all), each with its mesh as it is now (refreshed). One that a
  // low-priority worker has begun is made again beside it; the first to
  // finish counts (both give the same).
  static void Hurry(const std::vector<std::pair<KeptReduction*, vtkPolyData*>>& reductions);

 private:
  // One reduction to make, by its worker or by whoever hurries it.
  struct Task;
  struct Job {
    std::future<void> worker;
    std::shared_ptr<Task> task;
  };
  friend class KeptReductionHold;
  // Start with the digest of the mesh already taken.
  void Begin(vtkPolyData* mesh, std::uint64_t digest);
  // Runs the task on a worker thread (here when no thread can be had).
  void Launch(std::shared_ptr<Task> task);
  // Launches the start that waited on the queue (already taken off it).
  void LaunchQueued();
  // Takes this reduction off the queue; true when it was on it.
  bool Unqueue();

  Rule m_rule;
  bool m_started = false;
  // The mesh as last started: its modification time and a digest of its
  // points and cells, looked at when the time moved.
  vtkMTimeType m_sourceTime = 0;
  std::uint64_t m_sourceDigest = 0;
  Job m_pending;
  vtkSmartPointer<vtkPolyData> m_result;
  std::vector<Job> m_superseded;
  // The start that waits for the holds to end.
  std::shared_ptr<Task> m_queued;
};

// While one lives, reductions that start wait on a queue instead of taking
// cores (case entry, where the case is being set up and drawn); the end of
// the outermost one starts them. A reduction asked for meanwhile is made at
// once. Holds and the reductions' owners are used on one thread at a time.
class MOLVRALIB_API KeptReductionHold {
 public:
  KeptReductionHold();
  ~KeptReductionHold();
  KeptReductionHold(const KeptReductionHold&) = delete;
  KeptReductionHold& operator=(const KeptReductionHold&) = delete;
};
