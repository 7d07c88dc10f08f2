/*
 * Stands in for the window's dialogs in tests: each question is answered from the front of its own
 * queue, and each message is recorded instead of shown. A test fills the queues before triggering
 * a command and reads told, asked and loadMessages afterwards. A question that meets an empty
 * queue gets a refusing answer: an empty name, Cancel, or no input.
 */
#pragma once

#include "app/window_prompts.h"

#include <QMessageBox>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quelmo {

// Answers the window's questions from queues and records what it tells.
class ScriptedPrompts : public WindowPrompts {
public:
    std::deque<QString> openNames;
    std::deque<QString> saveNames;
    std::deque<QMessageBox::StandardButton> answers;
    // An element without a value is returned as no input, the same as an empty queue.
    std::deque<std::optional<QString>> inputs;
    QStringList told;
    QStringList asked;
    std::vector<std::vector<std::string>> loadMessages;
    // When set, load messages are recorded and then also passed on to the real window
    // implementation.
    bool realLoadWindow = false;
    // Runs while the name box would be open.
    std::function<void()> onInput;

    QString OpenFileName(QWidget*, const QString&, const QString&) override {
        return Take(openNames, QString());
    }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&,
                         const QString&) override {
        return Take(saveNames, QString());
    }
    QMessageBox::StandardButton Ask(QWidget*, const QString& text,
                                    QMessageBox::StandardButtons) override {
        asked << text;
        return Take(answers, QMessageBox::Cancel);
    }
    void Tell(QWidget*, const QString& text) override { told << text; }
    std::optional<QString> Input(QWidget*, const QString&, const QString&,
                                 const QString&) override {
        // Runs before the answer is taken, so it can inspect the window in mid-question or still
        // refill inputs.
        if (onInput)
            onInput();
        return Take(inputs, std::optional<QString>());
    }
    void ShowLoadMessages(QWidget* parent, const std::vector<std::string>& messages) override {
        loadMessages.push_back(messages);
        if (realLoadWindow)
            WindowPrompts::ShowLoadMessages(parent, messages);
    }

private:
    // Starts from the fallback: GCC 12 warns of an uninitialised copied optional otherwise.
    template <class T> static T Take(std::deque<T>& queue, T fallback) {
        T value = std::move(fallback);
        if (!queue.empty()) {
            // Swapping moves the queued answer out and leaves the fallback in the front slot just
            // before that slot is popped.
            std::swap(value, queue.front());
            queue.pop_front();
        }
        return value;
    }
};

} // namespace quelmo
