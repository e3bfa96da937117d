/*
 * Lets a sender pass an id and an untyped payload to registered observers through one virtual
 * call. The call is direct, so the sender continues only after each Update has returned.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "core/MolvraLibExport.h"

// Notification id; the payload type follows from the id and the sender.
enum SubjectContent : std::int32_t {
  SC_TOOTH_MOVE_INFO = 0,
  SC_ARCH_MOVE_INFO = 1,
  SC_AI_UPLOAD_TEETH = 3,
  SC_AI_REQUEST_KEY_POINTS = 4,
  SC_AI_REQUEST_DENTAL_ARCH = 5,
  SC_STEP_ARRAY_ELEMENT = 8,
  SC_TOOTH_MOVE_INFO_IN_PLAN = 9,
  SC_ATTACHMENT_PICKED = 11,
  SC_FEATURE_TOOTH_SELECTED = 12,
  SC_TEETH_MOVE_INFO = 13,
  SC_REFERENCE_STEP = 14,
  SC_PROGRESS = 15,
  SC_MESSAGE_BOX = 16,
  SC_SEGMENTATION_FINISHED = 17,
  SC_MIDLINE_MOVE_DISTANCE = 18,
  SC_OVERBITE_OVERJET = 19,
  SC_TREATMENT_PLAN_CHANGED = 20,
  SC_SHOW_MESSAGE_BOX = 21,
};

class MOLVRALIB_API Observer {
 public:
  virtual ~Observer() = default;
  // The payload carries no type of its own, so check content before casting it.
  virtual void Update(const SubjectContent& content, void* payload) = 0;
};

// Keeps an ordered list of observers it does not own.
class MOLVRALIB_API Subject {
 public:
  Subject() = default;
  virtual ~Subject();
  Subject(const Subject&) = delete;
  Subject& operator=(const Subject&) = delete;

  void AddObserver(Observer* observer);
  // The list holds raw pointers, so an observer must be removed before it is destroyed.
  void RemoveObserver(Observer* observer);
  void NotifyObserver(const SubjectContent& content, void* payload);

 private:
  std::vector<Observer*> m_observers;
};
