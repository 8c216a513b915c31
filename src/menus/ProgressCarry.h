#pragma once
// Progress to and from a file, from the settings screen of the browser build (elsewhere the
// command line does it: stuntlane progress export / import). "ExportProgress" offers every
// stored value as a download of the same JSON file; "ImportProgress" opens a file picker, and
// the picked file is checked as the command line checks it (state/ProgressImport): a refusal
// says why and changes nothing; otherwise the changes are listed for the player to accept,
// the store as it was is kept beside it (settings.db.backup-<time>), every value is written
// in one transaction and the menu starts again on the new progress. Without file access (the
// desktop) the object hides itself.
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/script/Registry.h"

namespace sl {

class ProgressCarry : public Behaviour {
  public:
    void Awake() override;
    void Update() override;

    void ExportProgress();
    void ImportProgress();
    // A picked file's text, as ImportProgress hands it on; true when the progress was replaced.
    bool Import(const std::string& fileName, const std::string& text);

    static void Describe(TypeBuilder<ProgressCarry>& t);
};

}  // namespace sl
