#pragma once

#include "core/ProgramFolder.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class FormStorage;
class QPushButton;
class WebBrowser;

// The preview window "Form3" (unit Unit3): borderless, always on top, docked at the right edge of
// the primary screen, showing a PDF file of the program folder or a company's card page. Created
// for one showing and destroyed, deferred to the event loop, after its close.
class TForm3 : public QWidget {
    Q_OBJECT
public:
    // owner: the main form, which destroys a window still open when the program ends. ico and
    // firma are the main form's fields, read when the window is shown; storage is its settings
    // accessor. programFolder gives the folder of the PDF files and of index.html.
    TForm3(QWidget *owner, FormStorage &storage, const QString &ico, const QString &firma,
           std::function<QString()> programFolder = SlozkaProgramu);
    ~TForm3() override;

    // Closes the window; one that is already closing only navigates away from its page again.
    void Close();
    bool closing() const { return closing_; }

    // The window's place on a primary screen of the given full size: 800 wide, 25 pixels free
    // above, to the right and below. Nothing is clamped.
    static QRect placeOn(const QSize &screen);
    // Processes the pending events until none is left, including the deferred destruction of
    // windows closed at this level.
    static void processPendingEvents();

    // Components, named as on the form.
    QWidget *Panel1 = nullptr;
    QPushButton *JvTransparentButton1 = nullptr;
    WebBrowser *WebBrowser1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void FormShow();
    void FormClose();
    void JvTransparentButton1Click();
    QString indexAddress() const;

    FormStorage &storage_;
    const QString &ico_;
    const QString &firma_;
    std::function<QString()> programFolder_;
    bool closing_ = false;
};

// OknoNahledu: the one open preview window, or none. Set when a window is shown, cleared by its
// close.
extern QPointer<TForm3> OknoNahledu;
