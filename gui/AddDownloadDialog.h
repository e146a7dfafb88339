// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include <QDialog>
#include <QString>

#include "base/Translator.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vexel {

// The add-download dialog: one edit box for a link, a Confirm button, and files
// dropped anywhere on it. What the user chose is userText() once the dialog has
// ended; the close box leaves it empty, Escape leaves it as the last drop left
// it, Confirm and Enter take the edit box.
class AddDownloadDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 130;
    static constexpr int kConfirmId = 1000;
    static constexpr int kEditId = 1001;
    // Larger UTF-8 texts are queued empty, so the worker reports them as not
    // recognised.
    static constexpr std::size_t kMaxQueuedBytes = 20480;

    explicit AddDownloadDialog(Language language, QWidget* parent = nullptr);

    const QString& userText() const { return m_userText; }

    // The text to queue for `userText`: trimmed and in UTF-8; nothing when it
    // is blank.
    static std::optional<std::string> textToQueue(const QString& userText);

    // Enter: takes the edit box like Confirm.
    void accept() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void confirm();

    QPushButton* m_confirm = nullptr;
    QLineEdit* m_edit = nullptr;
    QLabel* m_support = nullptr;
    QString m_userText;
};

}  // namespace vexel
