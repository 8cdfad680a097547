#pragma once

#include <QDialog>
#include <QMargins>
#include <QString>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class WindowHints;

// The input box: one line in which a number is corrected and offered again.
// Created at first use and reused; every opener sets the text before showing it.
// Neither button is the default or the cancel button: Enter and Escape in the field do nothing.
class NumberInputBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    explicit NumberInputBox(QWidget *parent = nullptr);
    ~NumberInputBox() override;

    // Sets numberEdit_ to text and shows the box, returning when it closes (a nested event loop);
    // numberEdit_'s text, untouched, when the result is OK. A request while the box is already open
    // (from an activation in its loop) only raises it: the text stays and the request gets no
    // answer.
    std::optional<QString> ask(const QString &text);

    // Takes the application's visible stay-on-top windows out of the top-most band for good,
    // except the input box and the desktop alert, as a Windows program normalizes its top-most windows.
    static void takeOtherWindowsOffTop();

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onShow();
    void settleInFront();
    void learnFrameSize();
    void centreInWorkArea();

    std::unique_ptr<WindowHints> hints_;   // what the toolkit does not do for us
    bool shownBefore_ = false;
    QMargins frame_;   // the window manager's frame around the box

    // The controls; each carries its component name as object name.
    QLabel *promptLabel_ = nullptr;
    QLineEdit *numberEdit_ = nullptr;
    QPushButton *cancelButton_ = nullptr;   // "storno"
    QPushButton *okButton_ = nullptr;   // "OK"
};
