#pragma once

// Answers the modal boxes and dialogs that a handler opens, as a user would,
// and records what they showed. A test lists the dialog answers it wants, in
// order; every message box is read and closed with its OK button.

#include "TOpenDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <deque>
#include <functional>
#include <utility>
#include <vector>

namespace testsupport {

struct ShownMessage {
    QString caption;
    QString text;
    QMessageBox::Icon icon;
    QIcon windowIcon;
};

class ModalScript : public QObject {
public:
    using DialogAnswer = std::function<void(TOpenDialog&)>;

    ModalScript() {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] { answerActiveModal(); });
        timer_.start();
    }

    void answerNextDialog(DialogAnswer answer) { answers_.push_back(std::move(answer)); }

    const std::vector<ShownMessage>& messages() const { return messages_; }
    int dialogsShown() const { return dialogsShown_; }
    int unansweredDialogs() const { return static_cast<int>(answers_.size()); }

    // Typing a name into the dialog's name box and pressing Enter.
    static DialogAnswer typeName(const QString& name) {
        return [name](TOpenDialog& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>("fileName");
            QVERIFY(edit);
            edit->clear();
            QTest::keyClicks(edit, name);
            QTest::keyClick(edit, Qt::Key_Return);
        };
    }

    static DialogAnswer cancel() {
        return [](TOpenDialog& dialog) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        };
    }

private:
    void answerActiveModal() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages_.push_back({box->windowTitle(), box->text(), box->icon(), box->windowIcon()});
            box->button(QMessageBox::Ok)->click();
        } else if (auto* dialog = qobject_cast<TOpenDialog*>(modal);
                   dialog && dialog->isVisible()) {
            ++dialogsShown_;
            if (answers_.empty()) {
                dialog->reject(); // an unexpected dialog fails the test, not the run
                return;
            }
            DialogAnswer answer = std::move(answers_.front());
            answers_.pop_front();
            answer(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        }
    }

    QTimer timer_;
    std::deque<DialogAnswer> answers_;
    std::vector<ShownMessage> messages_;
    int dialogsShown_ = 0;
};

} // namespace testsupport
