#pragma once

#include <QDialog>
#include <QMargins>
#include <QString>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// The input box (unit Unit5): one line in which a number is corrected and offered again.
// Created at first use and reused; every opener sets the text before showing it.
// Neither button is the default or the cancel button: Enter and Escape in the field do nothing.
class TForm5 : public QDialog {
    Q_OBJECT
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;

    explicit TForm5(QWidget *parent = nullptr);
    ~TForm5() override;

    // Sets Edit1 to text and shows the box, returning when it closes (a nested event loop);
    // Edit1's text, untouched, when the result is OK. A request while the box is already open
    // (from an activation in its loop) only raises it: the text stays and the request gets no
    // answer.
    std::optional<QString> ask(const QString &text);

    // Takes the application's visible stay-on-top windows out of the top-most band for good,
    // except the input box and the desktop alert (VCL's NormalizeTopMosts).
    static void NormalizeTopMosts();

    // Components, named as on the form.
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QPushButton *Button1 = nullptr;   // "storno"
    QPushButton *Button2 = nullptr;   // "OK"

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void settleInFront();
    void learnFrameSize();
    void centreInWorkArea();

    bool shownBefore_ = false;
    QMargins frame_;   // the window manager's frame around the box
};
