#pragma once
// Noise and edits put into a real page's HTML for the page-text benchmark.
// Noise is what servers change between two fetches of an unchanged page;
// an edit is what an author changes. Both are put in as plain text
// substitutions of the markup, the way templates do it.

#include <string>
#include <vector>

enum class BKNoise {
  csrfToken,     // a hidden form field and a <meta> with a fresh token
  scriptNonce,   // an inline script with a fresh nonce and value
  cacheBuster,   // ?v=N on every link and source
  sessionId,     // ;jsessionid=N on every link
  clockLine,     // "Last updated: <date and time>" at the head of the content
  relativeTime,  // "Updated 2 hours ago" / "14分前" under the heading
  relatedBlock,  // a "related" list at the end of the content, in another order
  rotatingAd,    // an ad box with another advertisement
  footerStamp,   // the site footer's "generated in 0.04 s by web-3"
};
constexpr BKNoise kAllNoise[] = {BKNoise::csrfToken,    BKNoise::scriptNonce, BKNoise::cacheBuster,
                                 BKNoise::sessionId,    BKNoise::clockLine,   BKNoise::relativeTime,
                                 BKNoise::relatedBlock, BKNoise::rotatingAd,  BKNoise::footerStamp};
const char* BKNoiseName(BKNoise noise);

enum class BKEdit {
  word,          // one word of the middle paragraph replaced
  wordFirst,     // ...of the first paragraph
  wordLast,      // ...of the last paragraph
  paragraphOut,  // a paragraph taken out
  paragraphIn,   // a paragraph added
  title,         // the <title> reworded
  number,        // one digit of a number in the text changed
};
constexpr BKEdit kAllEdits[] = {BKEdit::word,         BKEdit::wordFirst,   BKEdit::wordLast,
                                BKEdit::paragraphOut, BKEdit::paragraphIn, BKEdit::title,
                                BKEdit::number};
const char* BKEditName(BKEdit edit);

// The page with the given noise put in; fetch (0 or 1) chooses the values
// of one fetch or the next. related: titles for the related block. False
// when the page has no place for it (no <body>).
bool BKAddNoise(std::string& html, BKNoise noise, int fetch, int pageIndex,
                const std::vector<std::string>& related);

// The page with one edit made; false when it has nothing to edit that way
// (no paragraph of text, no title, no number). The edit goes into the
// page's content: furniture is set when the page had no place for it but
// inside what it declares its furniture (<header>, <footer>, <nav>, <aside>).
bool BKMakeEdit(std::string& html, BKEdit edit, bool& furniture);
