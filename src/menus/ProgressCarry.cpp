/*
 * Moves the whole settings store out to a JSON text file and back in, with the platform's file
 * dialogs on one side and the checks of ProgressImport on the other. Picking a file is
 * asynchronous: ImportProgress only opens the picker, and Update polls until a picked text arrives
 * and hands it to Import. Import then goes through check, comparison, question and write in that
 * order, and each early return comes before the scene reload.
 */
#include "menus/ProgressCarry.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/LogFormat.h"
#include "platform/core/SceneManager.h"
#include "platform/device/Application.h"
#include "platform/device/Toast.h"
#include "platform/store/ProgressFile.h"
#include "state/ProgressImport.h"

namespace sl {

namespace {
constexpr const char* kFileName = "stuntlane-progress.json";
constexpr size_t kChangesShown = 20;  // a question box longer than this is not read
}  // namespace

// Deactivating the object also stops Update, so nothing polls for a file where none can be picked.
void ProgressCarry::Awake() {
    if (!Application::canCarryFiles()) gameObject()->SetActive(false);
}

void ProgressCarry::Update() {
    std::string name, text;
    if (Application::TakePickedFile(name, text)) Import(name, text);
}

void ProgressCarry::ExportProgress() {
    std::string text, error;
    if (!ProgressText(PlayerPrefs::Current().All(), text, error)) {
        Application::Tell("The progress cannot be saved to a file: " + error + ".");
        return;
    }
    Application::SaveTextFile(kFileName, text);
    Toast::Show("Progress saved to " + std::string(kFileName));
}

void ProgressCarry::ImportProgress() {
    Application::PickTextFile();
}

bool ProgressCarry::Import(const std::string& fileName, const std::string& text) {
    // The text is parsed and checked in full before the store is looked at, so a bad file never
    // gets as far as the question.
    ProgressImport read = CheckProgress(text);
    if (!read.ok) {
        std::string message = fileName + " " + read.refusal + ". Nothing was changed.";
        for (const std::string& p : read.problems) message += "\n" + p;
        Application::Tell(message);
        return false;
    }
    SettingsStore& store = PlayerPrefs::Current();
    std::vector<std::string> changes = ProgressChanges(store.All(), read.values);
    // A file equal to the store ends here, which spares the player a pointless question, a backup
    // and a restart of the menu.
    if (changes.empty()) {
        Application::Tell("This game already holds the progress in " + fileName + ".");
        return false;
    }
    std::string question = "Replace your progress with the one in " + fileName + "? These change:\n";
    // With 23 changes the question lists 20 of them and ends with "... and 3 more"; with exactly
    // 20 there is no such line.
    for (size_t i = 0; i < changes.size() && i < kChangesShown; ++i) question += "\n" + changes[i];
    if (changes.size() > kChangesShown)
        question += "\n... and " + std::to_string(changes.size() - kChangesShown) + " more";
    for (const std::string& s : read.skipped) question += "\n" + s;
    if (!Application::Ask(question)) return false;
    std::string backup, why;
    if (!ReplaceWithBackup(store, read.values, backup, why)) {
        Application::Tell("The progress was not imported: " + why + ". Nothing was changed.");
        return false;
    }
    Log::Infof("progress imported from {} ({} changes){}", fileName, changes.size(),
               backup.empty() ? "" : "; the previous store is kept in " + backup);
    // Every screen reads the store when it starts: the menu begins again on the new progress.
    SceneManager::LoadScene(0);
    Toast::Show("Progress imported");
    return true;
}

void ProgressCarry::Describe(TypeBuilder<ProgressCarry>& t) {
    t.method("ExportProgress", &ProgressCarry::ExportProgress)
        .method("ImportProgress", &ProgressCarry::ImportProgress);
}

}  // namespace sl
