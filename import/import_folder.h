#pragma once
// One folder an import writes links into, and the names it has given out.
// A second link of a title already used in the folder gets a numbered name,
// "Same (2)", then "(3)": titles compare without ASCII letter case, as the
// listing does. The names follow from the file alone, so a run that reads the
// same file again gives the same ones. Nothing is read from disk per link,
// except a look at each name when resuming after a run the record of its
// progress no longer covers (Earlier::probed).

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

class BKImportFolder {
 public:
  enum class Place {
    fresh,    // write the item under the chosen name
    present,  // an earlier run of this import wrote it already: leave it
    tooLong,  // not even the first character fits below this folder
  };

  // What an earlier, interrupted run of the same import may have left here.
  enum class Earlier {
    none,    // nothing: a new folder
    listed,  // anything: the folder's items are read once, at the first link
    // What a run that named every link as this one does wrote: each name is
    // looked up before it is given, and an item found there is read.
    probed,
  };

  // dataDir: the collection's Data folder; rel: the folder's relative path.
  BKImportFolder(std::string dataDir, std::string rel, Earlier earlier);

  const std::string& Rel() const { return m_strRel; }
  const std::string& FullPath() const { return m_strFull; }

  // Chooses the name of a subfolder for a heading titled title (already a
  // name), shortened to fit where needed: the same title gets the same folder,
  // two titles shortened alike get "Name" and "Name (2)". False when not even
  // one character fits.
  bool PlaceFolder(const std::string& title, std::string& chosen);

  // Chooses the name (without ".url") of a link titled name that goes to url,
  // shortened to fit where needed, and takes it. recorded: the interrupted
  // run is known to have written this link; its name is taken without a look.
  Place PlaceLink(const std::string& name, const std::string& url, std::string& chosen,
                  bool recorded = false);

  // Probing found a name held by something that is no link of this import:
  // the names given since depend on the disk, not on the file alone.
  bool Diverged() const { return m_bDiverged; }

 private:
  enum class Probe { absent, same, other };

  // Takes chosen (folded: key), free in this run's tables, unless probing
  // finds another item there; nothing when the next name must be tried.
  std::optional<Place> Take(const std::string& key, const std::string& url,
                            const std::string& chosen, bool probe);
  Probe ProbeName(const std::string& name, const std::string& url);
  // Takes the name of the earlier run's item that this link became, if any.
  bool ClaimEarlier(const std::string& base, const std::string& url, std::string& chosen);
  bool IsFree(const std::string& key) const;
  void ListEarlierItems();
  // An item found in the folder: its name is taken, and a link of its title
  // and URL is that item.
  void NoteEarlier(const std::string& name, const std::string* url);

  std::string m_strDataDir;
  std::string m_strRel;
  std::string m_strFull;
  Earlier m_earlier;
  bool m_bListed = false;
  bool m_bDiverged = false;
  std::unordered_set<std::string> m_setTaken;      // folded names given out in this run
  std::unordered_map<std::string, int> m_mapNext;  // folded name → next number worth trying
  std::unordered_map<std::string, std::string> m_mapFolders;  // subfolder title → its name
  std::unordered_set<std::string> m_setFolders;               // subfolder names given out
  // Resuming: the folded names of the items found in the folder, and those
  // items by folded title and URL; a numbered name ("Same (2)") is found
  // under its title without the number as well.
  std::unordered_set<std::string> m_setEarlier;
  std::unordered_multimap<std::string, std::string> m_mapEarlier;
};
