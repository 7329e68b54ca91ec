#include "gui/views/updated_pages.h"

#include <utility>

#include <wx/event.h>

#include "store/doc.h"
#include "survey/survey_record.h"
#include "survey/url_display.h"

BKRecordPages BKReadRecordPages(const std::string& dataDir, const std::string& recordPath,
                                BKRecordPagesCache& cache, const std::stop_token& stop) {
  BKRecordPages pages;
  if (recordPath.empty()) return pages;
  const BKSurveyRecord* record = cache.Record(recordPath);
  if (!record) return pages;
  bool whole = true;
  for (const BKRecordItem& recorded : record->m_vecItems) {
    if (stop.stop_requested()) {
      whole = false;
      break;
    }
    if (recorded.m_bOpened) continue;
    // BKRecordItemCurrent without the store's message boxes, which belong to
    // the window's thread: the file as it stands, a missing one passed over.
    // The file's name as the survey writes it first: one stat for an item
    // that stands, the other spellings of ".url" only when it is not there.
    BKItem item;
    const std::string rel = recorded.m_strFolder + "\\" + recorded.m_strTitle;
    std::string full;
    BKFullPath(dataDir, rel + ".url", full);
    bool standing = cache.Item(full, recorded.m_strTitle, item);
    if (!standing) {
      const std::string spelled = BKItemFullPath(dataDir, rel);
      standing = spelled != full && cache.Item(spelled, recorded.m_strTitle, item);
    }
    if (!standing || BKUrlForDisplay(item.m_strURL) != recorded.m_strUrl) continue;
    pages.m_vecItems.push_back({recorded.m_strFolder, std::move(item)});
  }
  if (whole) cache.ForgetUnasked();
  return pages;
}

void BKUnopenedPages::Assign(const BKRecordPages& pages) {
  m_urls.clear();
  for (const BKUpdatedItem& page : pages.m_vecItems)
    m_urls[Key(page.m_strFolder, page.m_item.m_strTitle)] = BKUrlForDisplay(page.m_item.m_strURL);
}

bool BKUnopenedPages::Contains(const std::string& folder, const BKItem& item) const {
  if (m_urls.empty()) return false;
  const auto found = m_urls.find(Key(folder, item.m_strTitle));
  return found != m_urls.end() && found->second == BKUrlForDisplay(item.m_strURL);
}

bool BKUnopenedPages::Remove(const std::string& folder, const BKItem& item) {
  if (!Contains(folder, item)) return false;
  m_urls.erase(Key(folder, item.m_strTitle));
  return true;
}

CUpdatedPagesLoader::CUpdatedPagesLoader(wxEvtHandler& window, std::string dataDir,
                                         std::string recordPath, Delivered deliver)
    : m_window(window),
      m_strDataDir(std::move(dataDir)),
      m_strRecordPath(std::move(recordPath)),
      m_deliver(std::move(deliver)),
      m_thread([this](std::stop_token stop) { Run(stop); }) {}

CUpdatedPagesLoader::~CUpdatedPagesLoader() {
  m_thread.request_stop();
  m_thread.join();
}

void CUpdatedPagesLoader::Load() {
  {
    std::lock_guard lock(m_mutex);
    m_nWanted = ++m_nAsked;
  }
  m_wake.notify_one();
}

void CUpdatedPagesLoader::MarkOpened(const std::string& folder, const std::string& title) {
  if (m_strRecordPath.empty()) return;
  {
    std::lock_guard lock(m_mutex);
    m_vecMarks.push_back({folder, title});
  }
  m_wake.notify_one();
}

void CUpdatedPagesLoader::Run(std::stop_token stop) {
  // An opened mark is the user's doing: written even while the window closes.
  const auto writeMarks = [this] {
    std::vector<Mark> marks;
    {
      std::lock_guard lock(m_mutex);
      marks.swap(m_vecMarks);
    }
    for (const Mark& mark : marks)
      BKMarkRecordItemOpened(m_strRecordPath, mark.m_strFolder, mark.m_strTitle);
  };
  unsigned done = 0;
  while (!stop.stop_requested()) {
    unsigned wanted = 0;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, stop, [&] { return !m_vecMarks.empty() || m_nWanted != done; });
      wanted = m_nWanted;
    }
    writeMarks();
    if (stop.stop_requested() || wanted == done) continue;
    done = wanted;
    auto pages = std::make_shared<BKRecordPages>(
        BKReadRecordPages(m_strDataDir, m_strRecordPath, m_cache, stop));
    if (stop.stop_requested()) break;
    m_window.CallAfter([this, wanted, pages] {
      // A newer read is on its way; this one is already out of date.
      if (wanted != m_nAsked) return;
      m_nDelivered = wanted;
      m_deliver(std::move(*pages));
    });
  }
  writeMarks();
}
