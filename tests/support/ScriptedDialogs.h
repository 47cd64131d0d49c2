#pragma once
// Answers the program's boxes and dialogs from a script and records what each
// asked, so tests can check texts and drive outcomes without a person.
#include <deque>
#include <optional>
#include <vector>

#include "platform/widgets/Dialogs.h"
#include "tests/support/QtPrinters.h"

namespace testsupport {

class ScriptedDialogs : public platform::DialogService {
public:
    ScriptedDialogs() { platform::SetDialogs(this); }
    ~ScriptedDialogs() override { platform::SetDialogs(nullptr); }

    std::deque<platform::MessageButton> messageAnswers;     // empty: the box's escape answer
    std::deque<std::optional<QString>> saveAnswers;      // empty: cancelled
    std::deque<std::optional<QString>> folderAnswers;    // empty: cancelled
    std::deque<int> kindAnswers;                         // with a folder answered; empty: the first kind
    std::deque<QString> sizeAnswers;                     // with a size offered; empty: the size shown at the start

    std::vector<platform::MessageRequest> messages;
    std::vector<platform::SaveRequest> saves;
    std::vector<platform::FolderRequest> folders;
    std::vector<platform::KindChoice> kindChoices;  // one for each PickFolderAndKind
    std::vector<platform::SizeChoice> sizeChoices;  // one for each SaveAndSize

    platform::MessageButton Message(const platform::MessageRequest& r) override {
        messages.push_back(r);
        if (messageAnswers.empty()) return r.escapeButton;
        const auto a = messageAnswers.front();
        messageAnswers.pop_front();
        return a;
    }
    static std::optional<QString> Take(std::deque<std::optional<QString>>& answers) {
        if (answers.empty() || !answers.front().has_value()) {
            if (!answers.empty()) answers.pop_front();
            return std::nullopt;
        }
        const QString value = *answers.front();
        answers.pop_front();
        return value;
    }

    std::optional<QString> Save(const platform::SaveRequest& r) override {
        saves.push_back(r);
        return Take(saveAnswers);
    }
    std::optional<QString> PickFolder(const platform::FolderRequest& r) override {
        folders.push_back(r);
        return Take(folderAnswers);
    }
    std::optional<platform::PickedFolder> PickFolderAndKind(const platform::FolderRequest& r,
                                                            const platform::KindChoice& choice) override {
        kindChoices.push_back(choice);
        const std::optional<QString> folder = PickFolder(r);
        int kind = 0;
        if (!kindAnswers.empty()) {
            kind = kindAnswers.front();
            kindAnswers.pop_front();
        }
        const QString size = TakeSize(choice.size);
        if (!folder) return std::nullopt;
        return platform::PickedFolder{*folder, kind, size};
    }
    std::optional<platform::SavedFile> SaveAndSize(const platform::SaveRequest& r,
                                                   const platform::SizeChoice& size) override {
        sizeChoices.push_back(size);
        const std::optional<QString> path = Save(r);
        const QString chosen = TakeSize(size);
        if (!path) return std::nullopt;
        return platform::SavedFile{*path, chosen};
    }
    QString TakeSize(const platform::SizeChoice& size) {
        if (size.sizes.isEmpty()) return {};
        if (sizeAnswers.empty()) return size.chosen;
        const QString answer = sizeAnswers.front();
        sizeAnswers.pop_front();
        return answer;
    }
};

}  // namespace testsupport
