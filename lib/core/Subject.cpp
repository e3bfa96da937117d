#include "core/Subject.h"

#include <algorithm>

Subject::~Subject() = default;

void Subject::AddObserver(Observer* observer) {
  if (!observer) return;
  if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) return;
  m_observers.push_back(observer);
}

void Subject::RemoveObserver(Observer* observer) {
  if (!observer) return;
  auto it = std::find(m_observers.begin(), m_observers.end(), observer);
  if (it != m_observers.end()) m_observers.erase(it);
}

void Subject::NotifyObserver(const SubjectContent& content, void* payload) {
  // The length is read again before each call: an observer may change the list.
  for (std::size_t i = 0; i < m_observers.size(); ++i) m_observers[i]->Update(content, payload);
}
