#pragma once
// File dialogs answered from a script: each call takes the next answer (nothing, the user
// cancelled, once the script is used up) and records what it was asked.

#include "base/gui/file_dialogs.h"

#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace bidmoor::test {

class ScriptedFileDialogs final : public FileDialogs {
public:
    void Answer(const QString& path) { answers_.push_back({true, path}); }
    void Cancel() { answers_.push_back({false, QString()}); }

    std::optional<QString> SaveFileName(QWidget*, const SaveDialogRequest& request) override {
        saves.push_back(request);
        return Next();
    }
    std::optional<QString> OpenFileName(QWidget*, const OpenDialogRequest& request) override {
        opens.push_back(request);
        return Next();
    }

    std::vector<SaveDialogRequest> saves;
    std::vector<OpenDialogRequest> opens;

private:
    std::optional<QString> Next() {
        if (answers_.empty()) {
            return std::nullopt;
        }
        const auto [chosen, path] = answers_.front();
        answers_.pop_front();
        if (!chosen) {
            return std::nullopt;
        }
        return path;
    }

    // Whether a file was chosen, and which.
    std::deque<std::pair<bool, QString>> answers_;
};

} // namespace bidmoor::test
