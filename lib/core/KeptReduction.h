#pragma once

#include <atomic>
#include <future>
#include <memory>
#include <vector>

#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkType.h>

// A quadric-decimation reduction of a mesh, made on a worker thread from a
// copy of the mesh when the mesh is set, and kept until the mesh changes (its
// modification time moves). Asking waits for the worker; a superseded or
// destroyed reduction is cut short, and destruction waits for every worker.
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

  // Copies the mesh now and reduces the copy on a worker thread; an earlier
  // result is dropped.
  void Start(vtkPolyData* mesh);
  // Starts again when the mesh changed since the last start.
  void Refresh(vtkPolyData* mesh);
  // The reduction of the mesh as it is now; the kept object, not to be changed.
  vtkSmartPointer<vtkPolyData> Get(vtkPolyData* mesh);

 private:
  struct Job {
    std::future<vtkSmartPointer<vtkPolyData>> result;
    std::shared_ptr<std::atomic<bool>> cancel;
  };

  Rule m_rule;
  bool m_started = false;
  vtkMTimeType m_sourceTime = 0;
  Job m_pending;
  vtkSmartPointer<vtkPolyData> m_result;
  std::vector<Job> m_superseded;
};
