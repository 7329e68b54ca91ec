#include <algorithm>

#include "store/doc.h"

void CBKDoc::AddView(BKDocObserver* view) {
  if (std::find(m_views.begin(), m_views.end(), view) == m_views.end()) m_views.push_back(view);
}

void CBKDoc::RemoveView(BKDocObserver* view) {
  m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CBKDoc::UpdateAllViews(BKDocObserver* sender, long hint,
                            const std::vector<std::string>& strings) {
  // A copy, so that a view may add or remove views while it is told.
  const std::vector<BKDocObserver*> views = m_views;
  for (BKDocObserver* view : views) {
    if (view == sender) continue;
    if (std::find(m_views.begin(), m_views.end(), view) == m_views.end()) continue;
    view->OnUpdate(sender, hint, strings);
  }
}
