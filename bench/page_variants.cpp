/*
 * Puts made-up noise and edits into HTML pages, so that a benchmark can compare a page with its
 * changed copy. It works on the raw text with no parser: searches run on a lower-cased copy, and
 * the offsets found are used on the original. Noise goes in after the body tag or first heading,
 * before the end of the content or page, or into link attributes; edits start from a run of
 * visible text or from the title. Nothing is random, so the same arguments give the same result. A
 * change makes earlier offsets stale, so each call searches again.
 */
#include "bench/page_variants.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

namespace {

std::string Lower(std::string text) {
  // Works byte for byte, so the length stays the same and an offset found in the result is valid
  // in the original. The unsigned char matters because tolower is undefined for negative values
  // other than EOF.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Where a tag named name opens (e.g. "<body"), from, case-insensitively; npos for none.
size_t FindTag(const std::string& lower, const char* name, size_t from = 0) {
  const std::string open = std::string("<") + name;
  for (size_t at = lower.find(open, from); at != std::string::npos; at = lower.find(open, at + 1)) {
    // The character after the name has to end it, or a search for p would stop at a pre tag. A
    // name at the very end of the text counts as ended.
    const char next = at + open.size() < lower.size() ? lower[at + open.size()] : '>';
    if (next == '>' || next == ' ' || next == '\t' || next == '\n' || next == '\r' || next == '/') {
      return at;
    }
  }
  return std::string::npos;
}

// Just after the start tag that opens at `at`.
size_t AfterTag(const std::string& html, size_t at) {
  const size_t end = html.find('>', at);
  return end == std::string::npos ? std::string::npos : end + 1;
}

// Where the page's content begins: after its first <h1>, else after <body>.
size_t ContentStart(const std::string& html) {
  const std::string lower = Lower(html);
  const size_t h1 = lower.find("</h1>");
  if (h1 != std::string::npos) return h1 + 5;
  const size_t body = FindTag(lower, "body");
  return body == std::string::npos ? std::string::npos : AfterTag(html, body);
}

// Where the content ends: before the last </article> or </main>, else before </body>.
size_t ContentEnd(const std::string& html) {
  const std::string lower = Lower(html);
  // The order is one of preference, not of position: the last article end tag wins even when a
  // main end tag follows it.
  for (const char* close : {"</article>", "</main>", "</body>"}) {
    const size_t at = lower.rfind(close);
    if (at != std::string::npos) return at;
  }
  return std::string::npos;
}

bool InsertAt(std::string& html, size_t at, const std::string& text) {
  if (at == std::string::npos) return false;
  html.insert(at, text);
  return true;
}

// Appends a query parameter to every value of the attribute named attr.
void TagAttributes(std::string& html, const char* attr, const std::string& add, char join) {
  const std::string lower = Lower(html);
  // Built beside the original, because inserting into html would shift the offsets taken from
  // lower. copied is where the part not yet taken over starts.
  std::string out;
  size_t copied = 0;
  const std::string key = std::string(attr) + "=\"";
  for (size_t at = lower.find(key); at != std::string::npos; at = lower.find(key, at + 1)) {
    // An attribute of a tag, not the same text shown in the page (a code example).
    const size_t open = lower.rfind('<', at), close = lower.rfind('>', at);
    // The nearest angle bracket before the match has to be an opening one; with a closing one
    // nearer, the match lies in text.
    if (open == std::string::npos || (close != std::string::npos && close > open)) continue;
    const size_t value = at + key.size();
    const size_t end = html.find('"', value);
    if (end == std::string::npos) break;
    const std::string url = html.substr(value, end - value);
    if (url.empty() || url[0] == '#' || url.rfind("mailto:", 0) == 0) continue;
    out.append(html, copied, end - copied);
    // With /a#b the fragment starts at 2 of 4, so two bytes come off again and the result is
    // /a?v=...#b. A url that already has a query gets & in place of ?, so /a?x=1 becomes
    // /a?x=1&v=...
    const size_t hash = url.find('#');
    if (hash != std::string::npos) {
      // Before the fragment: take back what was copied from it.
      out.resize(out.size() - (url.size() - hash));
      out +=
          (join == '?' && url.find('?') != std::string::npos ? '&' : join) + add + url.substr(hash);
    } else {
      out += (join == '?' && url.find('?') != std::string::npos ? '&' : join) + add;
    }
    copied = end;
  }
  out.append(html, copied, std::string::npos);
  html = std::move(out);
}

// The parts of a page a reader never sees: comments, scripts and styles.
std::vector<std::pair<size_t, size_t>> HiddenRanges(const std::string& lower) {
  std::vector<std::pair<size_t, size_t>> ranges;
  for (size_t at = lower.find("<!--"); at != std::string::npos; at = lower.find("<!--", at + 4)) {
    const size_t end = lower.find("-->", at + 4);
    // A range takes in its first offset and leaves out its second. A comment that never closes
    // runs to the end of the page, and the search stops there.
    ranges.emplace_back(at, end == std::string::npos ? lower.size() : end + 3);
    if (end == std::string::npos) break;
  }
  for (const char* tag : {"script", "style"}) {
    const std::string close = std::string("</") + tag;
    for (size_t at = FindTag(lower, tag); at != std::string::npos;
         at = FindTag(lower, tag, at + 1)) {
      const size_t end = lower.find(close, at);
      ranges.emplace_back(at, end == std::string::npos ? lower.size() : end);
      if (end == std::string::npos) break;
    }
  }
  return ranges;
}

// A plain scan, because ranges can overlap or nest and are grouped by tag, not sorted by place.
bool InRanges(const std::vector<std::pair<size_t, size_t>>& ranges, size_t at) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [at](const auto& r) { return at >= r.first && at < r.second; });
}

// The parts a page itself declares to be its furniture: <header>, <footer>,
// <nav> and <aside> (each up to its first end tag).
std::vector<std::pair<size_t, size_t>> FurnitureRanges(const std::string& lower) {
  std::vector<std::pair<size_t, size_t>> ranges;
  for (const char* tag : {"header", "footer", "nav", "aside"}) {
    const std::string close = std::string("</") + tag;
    for (size_t at = FindTag(lower, tag); at != std::string::npos;
         at = FindTag(lower, tag, at + 1)) {
      const size_t end = lower.find(close, at);
      ranges.emplace_back(at, end == std::string::npos ? lower.size() : end);
      if (end == std::string::npos) break;
    }
  }
  return ranges;
}

struct TextRun {
  size_t m_nBegin = 0, m_nEnd = 0;  // the text between a start tag and the next tag
  size_t m_nElement = 0;            // where its element opens
  bool m_bFurniture = false;        // inside the page's declared furniture
};

// The text runs directly inside <p> elements, with at least minLetters letters.
std::vector<TextRun> ParagraphRuns(const std::string& html, int minLetters, const char* tag) {
  const std::string lower = Lower(html);
  const auto hidden = HiddenRanges(lower);
  const auto furniture = FurnitureRanges(lower);
  std::vector<TextRun> runs;
  for (size_t at = FindTag(lower, tag); at != std::string::npos; at = FindTag(lower, tag, at + 1)) {
    if (InRanges(hidden, at)) continue;
    const size_t begin = AfterTag(html, at);
    if (begin == std::string::npos) break;
    // The run stops at the next tag of any kind: a paragraph that opens with a link has an empty
    // run, and text after an inner tag isn't looked at.
    const size_t end = html.find('<', begin);
    if (end == std::string::npos) break;
    int letters = 0;
    for (size_t i = begin; i < end; ++i)
      letters += std::isalpha(static_cast<unsigned char>(html[i])) != 0;
    if (letters >= minLetters) runs.push_back({begin, end, at, InRanges(furniture, at)});
  }
  return runs;
}

// One of the page's paragraphs; the middle one is the most likely to be content.
enum class Which { first, middle, last };

// Outside the page's furniture when it has such a paragraph at all.
bool Paragraph(const std::string& html, TextRun& run, Which which = Which::middle) {
  // dd and li are tried only when the tag before gave no run at all, with runs in furniture
  // counted in.
  std::vector<TextRun> runs = ParagraphRuns(html, 40, "p");
  if (runs.empty()) runs = ParagraphRuns(html, 40, "dd");
  if (runs.empty()) runs = ParagraphRuns(html, 30, "li");
  std::vector<TextRun> content;
  std::copy_if(runs.begin(), runs.end(), std::back_inserter(content),
               [](const TextRun& r) { return !r.m_bFurniture; });
  if (!content.empty()) runs = std::move(content);
  if (runs.empty()) return false;
  // With 4 or 5 runs the middle is the third. With a single run all three choices are the same
  // one, so the three word edits then hit the same word.
  run = which == Which::first  ? runs.front()
        : which == Which::last ? runs.back()
                               : runs[runs.size() / 2];
  return true;
}

// The first index is pageIndex % 4 and the second is the fetch, so a fifth row would never be used
// unless that modulus changes too.
const char* const kClockLines[][2] = {
    {"2024-05-14 10:32", "2024-05-14 11:07"},
    {"May 14, 2024 10:32 AM", "May 15, 2024 9:01 AM"},
    {"14 May 2024, 10:32", "15 May 2024, 09:01"},
    {"2024年5月14日 10:32", "2024年5月15日 9:01"},
};
const char* const kRelative[][2] = {
    {"2 hours ago", "3 hours ago"},
    {"5 minutes ago", "an hour ago"},
    {"14分前", "2時間前"},
    {"yesterday, 3 days ago", "yesterday, 4 days ago"},
};
const char* const kRelatedClasses[] = {"related", "related-posts", "relatedArticles",
                                       "yarpp-related"};
const char* const kAdClasses[] = {"ad-container", "sponsored-content", "promo-box", "adSlot"};
const char* const kAds[][2] = {
    {"Winter boots, half price this week only", "Learn a language in thirty days"},
    {"Fresh coffee delivered to your door", "Cheap flights to anywhere this summer"},
};

}  // namespace

const char* BKNoiseName(BKNoise noise) {
  switch (noise) {
    case BKNoise::csrfToken: return "rotated CSRF token";
    case BKNoise::scriptNonce: return "script nonce";
    case BKNoise::cacheBuster: return "cache-busting query";
    case BKNoise::sessionId: return "session id in links";
    case BKNoise::clockLine: return "clock line";
    case BKNoise::relativeTime: return "relative time";
    case BKNoise::relatedBlock: return "reordered related block";
    case BKNoise::rotatingAd: return "rotating ad";
    case BKNoise::footerStamp: return "footer stamp";
  }
  return "";
}

const char* BKEditName(BKEdit edit) {
  switch (edit) {
    case BKEdit::word: return "a word";
    case BKEdit::wordFirst: return "a word, first paragraph";
    case BKEdit::wordLast: return "a word, last paragraph";
    case BKEdit::paragraphOut: return "a paragraph out";
    case BKEdit::paragraphIn: return "a paragraph in";
    case BKEdit::title: return "the title";
    case BKEdit::number: return "a number";
  }
  return "";
}

// fetch must be 0 or 1, since it is the second index into the tables above. A page without a body
// tag gets no noise at all. The two attribute kinds return true even when no attribute matched, so
// only comparing the two fetches shows whether anything changed.
bool BKAddNoise(std::string& html, BKNoise noise, int fetch, int pageIndex,
                const std::vector<std::string>& related) {
  const std::string token = fetch ? "9f3c1e77ab02d4" : "41d0aa5e6c9b13";
  const std::string lower = Lower(html);
  const size_t body = FindTag(lower, "body");
  if (body == std::string::npos) return false;
  const size_t bodyStart = AfterTag(html, body);
  // Spreads the wordings over the corpus: page 6 gets 2, so the third clock line, the class
  // promo-box and, by 2 % 2, the first pair of ads.
  const size_t variety = static_cast<size_t>(pageIndex) % 4;
  switch (noise) {
    case BKNoise::csrfToken:
      return InsertAt(html, bodyStart,
                      "<form method=\"post\" action=\"/search\"><input type=\"hidden\" "
                      "name=\"csrf_token\" value=\"" +
                          token + "\"><meta name=\"csrf-token\" content=\"" + token + "\"></form>");
    case BKNoise::scriptNonce:
      return InsertAt(html, bodyStart,
                      "<script nonce=\"" + token + "\">window.__state = {\"rid\": \"" + token +
                          "\"};</script>");
    case BKNoise::cacheBuster:
      TagAttributes(html, "href", "v=" + token, '?');
      TagAttributes(html, "src", "v=" + token, '?');
      return true;
    case BKNoise::sessionId: TagAttributes(html, "href", "jsessionid=" + token, ';'); return true;
    case BKNoise::clockLine:
      // The clock line, the relative time and the ad all go to this place, so with several of them
      // the one added last stands first.
      return InsertAt(html, ContentStart(html),
                      std::string("<p>Last updated: ") + kClockLines[variety][fetch] + "</p>");
    case BKNoise::relativeTime:
      return InsertAt(html, ContentStart(html),
                      std::string("<p><span>Updated</span> ") + kRelative[variety][fetch] + "</p>");
    case BKNoise::relatedBlock: {
      std::string block =
          std::string("<div class=\"") + kRelatedClasses[variety] + "\"><h3>Related pages</h3><ul>";
      std::vector<std::string> items = related;
      // Moves the first half behind the second: items 1 2 3 4 5 6 become 4 5 6 1 2 3, the same
      // links in another order.
      if (fetch) std::rotate(items.begin(), items.begin() + items.size() / 2, items.end());
      for (const std::string& item : items) block += "<li><a href=\"/r\">" + item + "</a></li>";
      return InsertAt(html, ContentEnd(html), block + "</ul></div>");
    }
    case BKNoise::rotatingAd:
      return InsertAt(html, ContentStart(html),
                      std::string("<div class=\"") + kAdClasses[variety] + "\"><a href=\"/ad\">" +
                          kAds[variety % 2][fetch] + "</a></div>");
    case BKNoise::footerStamp: {
      const size_t end = Lower(html).rfind("</body>");
      return InsertAt(html, end == std::string::npos ? html.size() : end,
                      std::string("<footer><p>Page generated in ") + (fetch ? "0.041" : "0.127") +
                          " s by web-" + (fetch ? "3" : "7") + "</p></footer>");
    }
  }
  return false;
}

// On false html is unchanged, but furniture may already be set, so read it only after true.
bool BKMakeEdit(std::string& html, BKEdit edit, bool& furniture) {
  TextRun run;
  furniture = false;
  switch (edit) {
    case BKEdit::word:
    case BKEdit::wordFirst:
    case BKEdit::wordLast: {
      const Which which = edit == BKEdit::wordFirst  ? Which::first
                          : edit == BKEdit::wordLast ? Which::last
                                                     : Which::middle;
      if (!Paragraph(html, run, which)) return false;
      furniture = run.m_bFurniture;
      // The first word of four letters or more after the run's start.
      for (size_t i = run.m_nBegin; i + 4 <= run.m_nEnd; ++i) {
        size_t j = i;
        while (j < run.m_nEnd && std::isalpha(static_cast<unsigned char>(html[j]))) ++j;
        // An entity name is no word: in "The &nbsp; cat sits", The is too short, nbsp follows an
        // ampersand, cat is too short, and sits is replaced.
        const bool starts =
            i == run.m_nBegin ||
            (!std::isalpha(static_cast<unsigned char>(html[i - 1])) && html[i - 1] != '&');
        if (j - i >= 4 && starts) {
          html.replace(i, j - i, "harbour");
          return true;
        }
        // Jumps over the rest of a word that was refused, so its tail is never taken for a word of
        // its own.
        if (j > i) i = j;
      }
      return false;
    }
    case BKEdit::paragraphOut: {
      if (!Paragraph(html, run)) return false;
      furniture = run.m_bFurniture;
      const std::string lower = Lower(html);
      size_t end = lower.find("</p>", run.m_nEnd);
      // The paragraph's own end tag may be left out, and the next one found then belongs to a
      // later paragraph. If another p opens first, only the text up to the run's end goes; without
      // this check the later paragraph would be erased too.
      const size_t next = FindTag(lower, "p", run.m_nEnd);
      if (end == std::string::npos || (next != std::string::npos && next < end))
        end = run.m_nEnd;
      else
        end += 4;
      html.erase(run.m_nElement, end - run.m_nElement);
      return true;
    }
    case BKEdit::paragraphIn: {
      if (!Paragraph(html, run)) return false;
      furniture = run.m_bFurniture;
      html.insert(run.m_nElement,
                  "<p>The old harbour master retires in June after forty years at the pier.</p>");
      return true;
    }
    case BKEdit::title: {
      const std::string lower = Lower(html);
      const size_t title = FindTag(lower, "title");
      if (title == std::string::npos) return false;
      const size_t begin = AfterTag(html, title);
      const size_t end = lower.find("</title>", begin);
      // An empty title counts as none. If begin is npos, the search from it gives npos as well, so
      // checking after both searches is early enough.
      if (begin == std::string::npos || end == std::string::npos || end == begin) return false;
      html.insert(end, " (revised)");
      return true;
    }
    case BKEdit::number: {
      // A digit in a text run of the middle paragraphs, list items or table
      // cells; in the page's furniture only when the rest has none.
      for (const bool inFurniture : {false, true}) {
        for (const char* tag : {"p", "li", "td", "dd", "h2", "h3"}) {
          // A number in a sentence, not a version in a menu.
          std::vector<TextRun> runs = ParagraphRuns(html, 20, tag);
          runs.erase(
              std::remove_if(runs.begin(), runs.end(),
                             [&](const TextRun& r) { return r.m_bFurniture != inFurniture; }),
              runs.end());
          // From the middle outwards.
          const long mid = static_cast<long>(runs.size() / 2);
          // Steps out from the middle by turns: with 5 runs mid is 2 and the order is 2, 1, 3, 0,
          // 4. The extra step, -1, is dropped by the range check, as are both steps when there are
          // no runs.
          for (long k = 0; k < 2 * mid + 2; ++k) {
            const long index = mid + (k % 2 ? -(k + 1) / 2 : k / 2);
            if (index < 0 || index >= static_cast<long>(runs.size())) continue;
            const TextRun& r = runs[static_cast<size_t>(index)];
            bool entity = false;  // digits of "&#13;" are no number a reader sees
            for (size_t i = r.m_nBegin; i < r.m_nEnd; ++i) {
              if (html[i] == '&') entity = true;
              if (entity) {
                entity = html[i] != ';' && html[i] != ' ';
                continue;
              }
              if (std::isdigit(static_cast<unsigned char>(html[i]))) {
                // Only the first digit changes, and 9 goes down because the character after it is
                // no digit: 2019 becomes 3019, 95 becomes 85. The length stays the same.
                html[i] = html[i] == '9' ? '8' : static_cast<char>(html[i] + 1);
                furniture = inFurniture;
                return true;
              }
            }
          }
        }
      }
      return false;
    }
  }
  return false;
}
