// veldrin_page_text: how well the page-text fingerprint tells an author's edit
// from a server's noise, on real pages. It takes HTML documentation installed
// on this machine, puts in noise (tokens, nonces, cache-busting and session
// queries, clock lines, relative times, a reordered related block, a rotating
// ad) and edits (a word, a paragraph out or in, the title, a number), and
// prints the share of noise reported as a change, the share of edits found,
// the cost a page, and what each rule costs in missed edits (run with it off).
// Not a test: run it by hand. Usage: veldrin_page_text [--pages N] [--dir DIR]... [--misses]

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bench/page_corpus.h"
#include "bench/page_variants.h"
#include "survey/page_text.h"

namespace {

// With fewer pages than this, main prints a skip line and returns 0 before it measures anything. A
// --pages value below 30 ends there too, since it caps the corpus.
constexpr size_t kMinPages = 30;

struct RuleSet {
  const char* m_szName;
  BKPageTextRules m_rules;
};

// The first entry must keep every rule at its default: main measures it first, takes the usable
// pages from it and uses it as the baseline of the rules table. Each later assignment resets the
// whole struct, so one rule is off at a time and the previous one is back at its default.
std::vector<RuleSet> RuleSets() {
  std::vector<RuleSet> sets;
  sets.push_back({"all rules", {}});
  RuleSet set{"main content off", {}};
  set.m_rules.m_bMainContent = false;
  sets.push_back(set);
  set = {"page furniture off", {}};
  set.m_rules.m_bSkipChrome = false;
  sets.push_back(set);
  set = {"changing boxes off", {}};
  set.m_rules.m_bSkipChanging = false;
  sets.push_back(set);
  set = {"dates and times off", {}};
  set.m_rules.m_times.m_bDates = false;
  sets.push_back(set);
  set = {"relative times off", {}};
  set.m_rules.m_times.m_bRelative = false;
  sets.push_back(set);
  return sets;
}

// A share kept as hits out of tries. Percent gives 0 when nothing was counted, which avoids a
// division by zero; Text then shows 0 of 0, so an empty row can be told from a real zero.
struct Count {
  int m_nHits = 0, m_nOf = 0;
  void Add(bool hit) {
    m_nHits += hit;
    ++m_nOf;
  }
  double Percent() const { return m_nOf ? 100.0 * m_nHits / m_nOf : 0; }
  std::string Text() const {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %% (%d of %d)", Percent(), m_nHits, m_nOf);
    return text;
  }
};

// What one rule set gave over the corpus. m_usable has an entry for each corpus page, but
// m_msPerPage only one for each usable page, in the same order, so the two can't share an index.
// The extra slot of m_noiseBy holds the variant with every noise at once.
struct Outcome {
  Count m_noise, m_edits, m_furnitureEdits;
  Count m_noiseBy[std::size(kAllNoise) + 1];
  Count m_editsBy[std::size(kAllEdits)];
  std::vector<double> m_msPerPage;
  std::vector<bool> m_usable;  // by page: the page has usable text
  int m_nUsable = 0, m_nLittle = 0, m_nNotHtml = 0;
  std::vector<std::string> m_misses;
};

const std::vector<std::string> kRelated = {
    "Getting started", "Installing on other systems", "Frequently asked questions",
    "Release notes",   "Reporting problems",          "Glossary"};

// An index equal to the size of kAllNoise asks for every kind, each put into the result of the one
// before. The page is taken by value, so the caller's copy stays as it was. A kind with no place
// leaves the text unchanged, which Measure sees when its two fetches come out equal.
std::string WithNoise(std::string html, int noiseIndex, int fetch, int pageIndex) {
  if (noiseIndex < static_cast<int>(std::size(kAllNoise))) {
    BKAddNoise(html, kAllNoise[noiseIndex], fetch, pageIndex, kRelated);
  } else {
    for (BKNoise noise : kAllNoise) BKAddNoise(html, noise, fetch, pageIndex, kRelated);
  }
  return html;
}

double CpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Collects the cost of every reading of one page, so that the page counts once, with its median,
// however many variants of it were read. Measure makes a new one for each page.
class TimedReader {
 public:
  explicit TimedReader(const BKPageTextRules& rules) : m_rules(rules) {}
  // Timed in this thread's processor time: the machine may be busy with other work.
  BKPageText Read(const std::string& html) {
    const double start = CpuMs();
    BKPageText page = BKReadPageText(html, "text/html", m_rules);
    m_ms.push_back(CpuMs() - start);
    return page;
  }
  double MedianMs() {
    std::sort(m_ms.begin(), m_ms.end());
    // With an even number of readings this is the upper of the two middle ones: of 4, the third
    // smallest.
    return m_ms.empty() ? 0 : m_ms[m_ms.size() / 2];
  }

 private:
  BKPageTextRules m_rules;
  std::vector<double> m_ms;
};

// only: the pages to measure (those with usable text under every rule), or
// null for all of them.
Outcome Measure(const std::vector<BKCorpusPage>& corpus, const BKPageTextRules& rules,
                const std::vector<bool>* only) {
  Outcome out;
  // Sized for the whole corpus, with the pages left out as false, because later calls index it by
  // page number through only.
  out.m_usable.assign(corpus.size(), false);
  for (size_t p = 0; p < corpus.size(); ++p) {
    if (only && !(*only)[p]) continue;
    const std::string& html = corpus[p].m_strHtml;
    const int index = static_cast<int>(p);
    TimedReader reader(rules);
    const BKPageText plain = reader.Read(html);
    if (plain.m_status == BKPageTextStatus::notHtml) ++out.m_nNotHtml;
    if (plain.m_status == BKPageTextStatus::littleText) ++out.m_nLittle;
    if (plain.m_status != BKPageTextStatus::text) continue;
    ++out.m_nUsable;
    out.m_usable[p] = true;
    for (int n = 0; n <= static_cast<int>(std::size(kAllNoise)); ++n) {
      // The two strings stand for two fetches of the same page, alike but for what the noise
      // varies between fetch 0 and fetch 1. Different fingerprints here are therefore a false
      // alarm.
      const std::string a = WithNoise(html, n, 0, index), b = WithNoise(html, n, 1, index);
      if (a == b) continue;  // no place for it in this page
      const bool reported = reader.Read(a).m_strFingerprint != reader.Read(b).m_strFingerprint;
      // The all-at-once variant counts in its own row, not in the total.
      if (n < static_cast<int>(std::size(kAllNoise))) {
        out.m_noise.Add(reported);
      }
      out.m_noiseBy[n].Add(reported);
      if (reported) {
        out.m_misses.push_back("noise  " +
                               std::string(n < static_cast<int>(std::size(kAllNoise))
                                               ? BKNoiseName(kAllNoise[n])
                                               : "all noise") +
                               "  " + corpus[p].m_strPath);
      }
    }
    // An edit is made to the page as the author has it; the server's noise
    // then goes into both fetches alike.
    const int all = static_cast<int>(std::size(kAllNoise));
    // Both sides get the same noise and the same fetch number, so that the edit is the only
    // difference. Were the edit made after the noise, a page with no other number could have it
    // land in the footer stamp, whose line has 21 letters and so passes the 20 that the number
    // edit asks for.
    const std::string before = reader.Read(WithNoise(html, all, 0, index)).m_strFingerprint;
    for (size_t e = 0; e < std::size(kAllEdits); ++e) {
      std::string edited = html;
      bool furniture = false;
      if (!BKMakeEdit(edited, kAllEdits[e], furniture)) continue;
      const BKPageText after = reader.Read(WithNoise(edited, all, 0, index));
      const bool found = after.m_strFingerprint != before;
      // Counted apart: such an edit enters neither the total, nor the row of its kind, nor the
      // list of misses.
      if (furniture) {
        out.m_furnitureEdits.Add(found);
        continue;
      }
      out.m_edits.Add(found);
      out.m_editsBy[e].Add(found);
      if (!found) {
        out.m_misses.push_back("missed " + std::string(BKEditName(kAllEdits[e])) + "  " +
                               corpus[p].m_strPath);
      }
    }
    out.m_msPerPage.push_back(reader.MedianMs());
  }
  return out;
}

std::string Ms(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f ms", ms);
  return text;
}

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // Takes the value at floor(q * n) of the sorted copy, without interpolation: for 30 values q =
  // 0.95 gives 28.5, so index 28, the 29th smallest. The min keeps q = 1 inside the array.
  return values[std::min(values.size() - 1, static_cast<size_t>(q * values.size()))];
}

const char* Met(bool met) { return met ? "yes" : "no"; }

// Where two texts first differ, with some context of the second.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  // Starts up to 60 bytes before the difference: one at 100 shows bytes 40 to 199. When a is a
  // prefix of b, at stops at the length of a, still within b, so substr can't go out of range.
  const size_t from = at > 60 ? at - 60 : 0;
  std::string around = b.substr(from, 160);
  std::replace(around.begin(), around.end(), '\n', ' ');
  return around;
}

// Each edit and noise on one page: what changed in the HTML and whether the text saw it.
int Explain(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    return 1;
  }
  std::string html;
  char buffer[65536];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) html.append(buffer, n);
  std::fclose(file);
  const BKPageText plain = BKReadPageText(html, "text/html");
  std::printf("%s\n---\n", plain.m_strText.c_str());
  for (BKEdit edit : kAllEdits) {
    std::string edited = html;
    bool furniture = false;
    if (!BKMakeEdit(edited, edit, furniture)) {
      std::printf("%s: nothing to edit\n", BKEditName(edit));
      continue;
    }
    const BKPageText after = BKReadPageText(edited, "text/html");
    std::printf("%s%s: %s\n  html: %s\n", BKEditName(edit), furniture ? " (furniture)" : "",
                after.m_strFingerprint != plain.m_strFingerprint ? "found" : "MISSED",
                FirstDifference(html, edited).c_str());
  }
  return 0;
}

void Usage(FILE* out) {
  std::fprintf(out,
               "usage: veldrin_page_text [--pages N] [--dir DIR]... [--misses]\n"
               "  --pages N  pages in the corpus (default 80)\n"
               "  --dir DIR  take the pages under DIR (default: the installed documentation)\n"
               "  --misses   list each noise reported and each edit missed, with the page\n"
               "  --explain FILE  the text of one page, and each edit made to it\n");
}

}  // namespace

int main(int argc, char** argv) {
  size_t count = 80;
  std::vector<std::string> roots;
  bool misses = false;
  for (int i = 1; i < argc; ++i) {
    // An option that needs a value but comes last fails this test and the ones below, and ends in
    // Usage with exit code 2.
    if (!std::strcmp(argv[i], "--pages") && i + 1 < argc) {
      // atoi gives 0 for text that is no number, and a negative count would turn huge as a size_t;
      // max lifts both to 1.
      count = static_cast<size_t>(std::max(1, std::atoi(argv[++i])));
    } else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) {
      roots.emplace_back(argv[++i]);
    } else if (!std::strcmp(argv[i], "--explain") && i + 1 < argc) {
      return Explain(argv[i + 1]);
    } else if (!std::strcmp(argv[i], "--misses")) {
      misses = true;
    } else {
      Usage(std::strcmp(argv[i], "--help") ? stderr : stdout);
      return std::strcmp(argv[i], "--help") ? 2 : 0;
    }
  }
  if (roots.empty()) roots = BKDefaultCorpusRoots();
  const std::vector<BKCorpusPage> corpus = BKCollectCorpus(roots, count);
  if (corpus.size() < kMinPages) {
    std::string where;
    for (const std::string& root : roots) where += " " + root;
    std::printf(
        "skipped: %zu HTML pages under%s, %zu needed. Install documentation with HTML pages, "
        "e.g. apt-get install python3-doc libglib2.0-doc, or name a folder with --dir.\n",
        corpus.size(), where.c_str(), kMinPages);
    return 0;
  }
  std::set<std::string> groups;
  for (const BKCorpusPage& page : corpus) groups.insert(page.m_strGroup);

  const std::vector<RuleSet> sets = RuleSets();
  std::vector<Outcome> outcomes;
  // Every rule set on the same pages: those with usable text under all rules.
  for (const RuleSet& set : sets) {
    // The first run gets null and so tries every page; later ones get its usable pages. The
    // pointer into outcomes holds because Measure has returned before push_back can move the
    // elements.
    outcomes.push_back(
        Measure(corpus, set.m_rules, outcomes.empty() ? nullptr : &outcomes[0].m_usable));
  }
  // Taken only now that outcomes has stopped growing; a later push_back could leave the reference
  // dangling.
  const Outcome& on = outcomes[0];

  std::printf(
      "Corpus: %zu pages from %zu packages; %d with usable text, %d with little text, "
      "%d not HTML (these keep the byte hash and are left out below).\n\n",
      corpus.size(), groups.size(), on.m_nUsable, on.m_nLittle, on.m_nNotHtml);
  const double median = Quantile(on.m_msPerPage, 0.5), p95 = Quantile(on.m_msPerPage, 0.95);
  std::printf("| measure | page text | target | met |\n|---|---|---|---|\n");
  std::printf("| noise reported as a change | %s | ≤ 10 %% | %s |\n", on.m_noise.Text().c_str(),
              Met(on.m_noise.Percent() <= 10));
  std::printf("| the same noise, byte hash | 100 %% | – | – |\n");
  // Met is given the exact share, not the printed one: edits at 98.96 % print as 99.0 % and still
  // count as not met.
  std::printf("| real edits found | %s | ≥ 99 %% | %s |\n", on.m_edits.Text().c_str(),
              Met(on.m_edits.Percent() >= 99));
  std::printf(
      "| edits in the page's own header, footer, nav or aside (pages with no other "
      "place; not counted above) | %s | – | – |\n",
      on.m_furnitureEdits.Text().c_str());
  std::printf("| cost a page (CPU), median | %s | ≤ 10 ms | %s |\n", Ms(median).c_str(),
              Met(median <= 10));
  std::printf("| cost a page (CPU), p95 | %s | – | – |\n\n", Ms(p95).c_str());

  std::printf("| noise (in each page's two fetches) | reported as a change |\n|---|---|\n");
  for (size_t n = 0; n <= std::size(kAllNoise); ++n) {
    std::printf("| %s | %s |\n",
                n < std::size(kAllNoise) ? BKNoiseName(kAllNoise[n]) : "all of them at once",
                on.m_noiseBy[n].Text().c_str());
  }
  std::printf("\n| edit | found |\n|---|---|\n");
  for (size_t e = 0; e < std::size(kAllEdits); ++e) {
    std::printf("| %s | %s |\n", BKEditName(kAllEdits[e]), on.m_editsBy[e].Text().c_str());
  }
  std::printf(
      "\n| rules | noise reported as a change | real edits found | edits the rule "
      "misses |\n|---|---|---|---|\n");
  for (size_t s = 0; s < sets.size(); ++s) {
    const Outcome& o = outcomes[s];
    // Compares hits with the baseline: 412 found with a rule off against 405 with all on gives 7,
    // the edits that rule costs. A negative number means fewer were found without it.
    const std::string owed = s == 0 ? "–" : std::to_string(o.m_edits.m_nHits - on.m_edits.m_nHits);
    std::printf("| %s | %s | %s | %s |\n", sets[s].m_szName, o.m_noise.Text().c_str(),
                o.m_edits.Text().c_str(), owed.c_str());
  }
  if (misses) {
    std::vector<std::pair<double, size_t>> slow;
    // k moves only on usable pages, since m_msPerPage skips the others: with pages 0 and 2 usable,
    // the second time belongs to page 2.
    for (size_t p = 0, k = 0; p < corpus.size(); ++p) {
      if (on.m_usable[p]) slow.emplace_back(on.m_msPerPage[k++], p);
    }
    std::sort(slow.rbegin(), slow.rend());
    std::printf("\nslowest pages:\n");
    for (size_t i = 0; i < std::min<size_t>(5, slow.size()); ++i) {
      const BKCorpusPage& page = corpus[slow[i].second];
      std::printf("%s  %zu KB  %s\n", Ms(slow[i].first).c_str(), page.m_strHtml.size() / 1024,
                  page.m_strPath.c_str());
    }
    std::printf("\n");
    for (const std::string& line : on.m_misses) std::printf("%s\n", line.c_str());
  }
  return 0;
}
