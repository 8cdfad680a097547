#pragma once

#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QToolButton;
class WindowHints;

// The not-found alert of the main form: a small top-most notice in the
// bottom-right corner of the primary monitor's work area that never takes the keyboard focus.
// It fades in, stays for the display time, and fades out once the pointer is not over it.
// One widget is reused for every showing, so there is never more than one on screen.
class DesktopAlert : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 329;
    static constexpr int kHeight = 100;
    static constexpr int kFadeInMs = 250;
    static constexpr int kDisplayMs = 3000;
    static constexpr int kFadeOutMs = 500;

    enum class Phase { Hidden, FadingIn, Displayed, Waiting, FadingOut };

    // The alert's place in the bottom-right corner of a monitor's work area, which need not start
    // at 0,0.
    static QRect placeIn(const QRect &workArea);

    // No parent: the alert has no owner window. The picture goes at the left.
    explicit DesktopAlert(const QPixmap &picture = {});
    ~DesktopAlert() override;

    // A click on the message text alone (not the header, picture, frame or close button).
    std::function<void()> onMessageClick;

    void setMessageText(const QString &text);
    QString messageText() const { return message_; }

    // Shows the alert with the current message; a visible showing is closed at once first.
    void showAlert();
    // Closes at once, without fading.
    void closeAlert();

    Phase phase() const { return phase_; }

    // The components, for tests that click on them.
    QLabel *headerLabel() const { return header_; }
    QLabel *pictureLabel() const { return picture_; }
    QLabel *messageLabel() const { return messageLabel_; }
    QToolButton *closeButton() const { return close_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeInCorner();
    void layoutMessage();
    void applyOpacity(qreal opacity);
    void startFade(qreal from, qreal to, int ms, Phase phase);
    void fadeFinished();
    void displayTimeOver();
    void startFadeOut();
    bool pointerOver() const;
    void keepOffTaskbar();

    // What the toolkit does not do for us; first, so that it outlives the fade.
    std::unique_ptr<WindowHints> hints_;
    QLabel *picture_ = nullptr;
    QLabel *header_ = nullptr;
    QLabel *messageLabel_ = nullptr;
    QToolButton *close_ = nullptr;
    QString message_;
    QVariantAnimation fade_;
    QTimer displayTimer_;
    Phase phase_ = Phase::Hidden;
    bool pressedOnMessage_ = false;
    bool compositing_ = false;
};
