/*
 * Shows a small frameless message window in the corner of the primary screen's work area without
 * taking the focus. showAlert() starts a cycle that phase_ tracks: fade in, stay for the display
 * time, fade out, hide. The end of a fade and the display timer move the cycle on, while the
 * pointer can hold it in Waiting until it leaves the window. The opacity animation runs even
 * without a compositor, where it only keeps time. Whatever interrupts the cycle has to stop the
 * running fade or timer and set phase_ to match.
 */
#include "ui/DesktopAlert.h"

#include "platform/WindowHints.h"

#include <QCursor>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <QToolButton>

#include <algorithm>

namespace {

const QRect kPicturePlace{10, 26, 48, 48};
const QRect kHeaderPlace{68, 8, 229, 18};
const QRect kMessagePlace{68, 30, 251, 62};
// QRect::right() is the last column inside, 68 + 229 - 1 = 296, so the button starts at 305,
// leaving eight free columns after the header.
const QRect kClosePlace{kHeaderPlace.right() + 9, 6, 20, 20};

QFont alertFont(int pixelSize, bool bold)
{
    // Segoe UI is seldom installed on Linux: humanist faces of similar width come next.
    QFont f;
    f.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("Selawik"), QStringLiteral("Open Sans"),
                   QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"),
                   QStringLiteral("Nimbus Sans")});
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// The text broken at word boundaries into the lines that fit the box; when it does not fit,
// the last line that does ends in an ellipsis.
QString wrappedAndElided(const QString &text, const QFont &font, const QSize &box)
{
    const QFontMetrics metrics(font);
    // At least one line is kept even if the font is taller than the box, so lines.back() below has
    // an element. With a line spacing of 20, a height of 62 gives three lines.
    const int maxLines = std::max(1, box.height() / metrics.lineSpacing());
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<int> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text this line takes, so it must be set before the next
        // createLine() call.
        line.setLineWidth(box.width());
        starts << line.textStart();
    }
    layout.endLayout();

    QStringList lines;
    for (int i = 0; i < starts.size() && i < maxLines; ++i) {
        const int end = i + 1 < starts.size() ? starts[i + 1] : int(text.size());
        lines << text.mid(starts[i], end - starts[i]).trimmed();
    }
    // Everything from the start of the last permitted line is folded into one line and cut to the
    // width. The appended ellipsis marks the cut even if the folded rest happens to fit.
    if (starts.size() > maxLines)
        lines.back() =
            metrics.elidedText(text.mid(starts[maxLines - 1]).simplified() + QStringLiteral(" \u2026"),
                               Qt::ElideRight, box.width());
    return lines.join(QLatin1Char('\n'));
}

}   // namespace

DesktopAlert::DesktopAlert(const QPixmap &picture) :
    QWidget(nullptr,
            Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
    hints_(createWindowHints())
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("TarVel náhledy"));
    setFixedSize(kWidth, kHeight);

    picture_ = new QLabel(this);
    picture_->setGeometry(kPicturePlace);
    picture_->setPixmap(picture);
    picture_->setAlignment(Qt::AlignCenter);

    header_ = new QLabel(QStringLiteral("TarVel náhledy"), this);
    header_->setGeometry(kHeaderPlace);
    header_->setFont(alertFont(12, true));
    header_->setForegroundRole(QPalette::WindowText);

    messageLabel_ = new QLabel(this);
    messageLabel_->setGeometry(kMessagePlace);
    messageLabel_->setFont(alertFont(15, false));
    messageLabel_->setTextFormat(Qt::PlainText);
    messageLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    messageLabel_->setCursor(Qt::PointingHandCursor);
    // QLabel has no signal for a plain click, so its mouse events are watched in eventFilter().
    messageLabel_->installEventFilter(this);

    close_ = new QToolButton(this);
    close_->setGeometry(kClosePlace);
    close_->setAutoRaise(true);
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setToolTip(QStringLiteral("zavřít"));
    connect(close_, &QToolButton::clicked, this, &DesktopAlert::closeAlert);

    fade_.setEasingCurve(QEasingCurve::Linear);
    connect(&fade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { applyOpacity(value.toReal()); });
    connect(&fade_, &QVariantAnimation::finished, this, &DesktopAlert::fadeFinished);
    displayTimer_.setSingleShot(true);
    // A coarse timer may fire up to 5 % early: 150 ms off the display time.
    displayTimer_.setTimerType(Qt::PreciseTimer);
    displayTimer_.setInterval(kDisplayMs);
    connect(&displayTimer_, &QTimer::timeout, this, &DesktopAlert::displayTimeOver);
}

DesktopAlert::~DesktopAlert() = default;

void DesktopAlert::setMessageText(const QString &text)
{
    message_ = text;
    layoutMessage();
}

// Starts a full cycle from the beginning, whether the alert is hidden or in the middle of a
// showing.
void DesktopAlert::showAlert()
{
    const bool visible = phase_ != Phase::Hidden;
    // A visible showing ends at once: the window stays mapped but turns fully transparent and
    // starts anew. Unmapping and mapping again would race with the window manager, which drops
    // the window's states when it withdraws it.
    fade_.stop();
    displayTimer_.stop();
    pressedOnMessage_ = false;
    // Asked only when starting from hidden, so a restart of a visible alert keeps the answer its
    // showing began with.
    if (!visible)
        compositing_ = hints_->compositorRunning();
    // Without a compositor the window must start opaque, as applyOpacity() ignores lower values
    // then.
    applyOpacity(compositing_ ? 0.0 : 1.0);
    layoutMessage();
    placeInCorner();
    if (!visible) {
        keepOffTaskbar();
        show();
        // The toolkit makes a tool window without a parent transient for the whole application;
        // the alert belongs to no window.
        hints_->dropGroupOwner(winId());
    }
    raise();
    startFade(0.0, 1.0, kFadeInMs, Phase::FadingIn);
}

// Ends a showing at once from whichever phase it is in. A fade stopped midway does not emit
// finished(), so fadeFinished() does not run and change phase_ afterwards.
void DesktopAlert::closeAlert()
{
    fade_.stop();
    displayTimer_.stop();
    pressedOnMessage_ = false;
    phase_ = Phase::Hidden;
    hide();
}

void DesktopAlert::placeInCorner()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    // That monitor's part of the work area, not the whole desktop's.
    move(placeIn(primary->availableGeometry()).topLeft());
}

QRect DesktopAlert::placeIn(const QRect &workArea)
{
    // QRect's right() and bottom() lie inside the rectangle, hence the + 1: for a work area of
    // 1920 by 1040 at the origin they are 1919 and 1039, and the alert ends exactly on those
    // edges.
    return QRect(workArea.right() + 1 - kWidth, workArea.bottom() + 1 - kHeight, kWidth, kHeight);
}

void DesktopAlert::layoutMessage()
{
    // Breaks the full message_ again and not the label's text, which may already have been
    // shortened.
    messageLabel_->setText(wrappedAndElided(message_, messageLabel_->font(), messageLabel_->size()));
}

void DesktopAlert::applyOpacity(qreal opacity)
{
    // Leaves the window opaque during both fades when nothing can blend it; the full value still
    // goes through.
    if (!compositing_ && opacity < 1.0)
        return;
    setWindowOpacity(opacity);
    // Unsent, the change would wait for the next unrelated request.
    hints_->sendOpacityNow();
}

void DesktopAlert::startFade(qreal from, qreal to, int ms, Phase phase)
{
    fade_.stop();
    // Set before start(), because fadeFinished() chooses the next step from it.
    phase_ = phase;
    fade_.setStartValue(from);
    fade_.setEndValue(to);
    fade_.setDuration(ms);
    fade_.start();
}

void DesktopAlert::fadeFinished()
{
    if (phase_ == Phase::FadingIn) {
        // The display time starts only here, after the fade in, so the two durations add up.
        applyOpacity(1.0);
        phase_ = Phase::Displayed;
        displayTimer_.start();
    } else if (phase_ == Phase::FadingOut) {
        closeAlert();
    }
}

void DesktopAlert::displayTimeOver()
{
    // No timer runs in Waiting: leaveEvent() starts the fade out when the pointer goes.
    if (pointerOver())
        phase_ = Phase::Waiting;
    else
        startFadeOut();
}

void DesktopAlert::startFadeOut()
{
    startFade(1.0, 0.0, kFadeOutMs, Phase::FadingOut);
}

bool DesktopAlert::pointerOver() const
{
    // Both sides are in global screen coordinates.
    return isVisible() && frameGeometry().contains(QCursor::pos());
}

void DesktopAlert::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // Coming back during the fade out rescues the alert: it turns opaque again and stays until the
    // pointer leaves. In the other phases entering changes nothing, since displayTimeOver() checks
    // the pointer itself.
    if (phase_ == Phase::FadingOut) {
        fade_.stop();
        applyOpacity(1.0);
        phase_ = Phase::Waiting;
    }
}

void DesktopAlert::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // The position is checked as well, so a leave event that arrives with the pointer still inside
    // the frame does not start the fade.
    if (phase_ == Phase::Waiting && !pointerOver())
        startFadeOut();
}

bool DesktopAlert::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == messageLabel_) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A press with another button clears the flag, so a later left release alone is no
            // click.
            pressedOnMessage_ = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
            return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const bool click = pressedOnMessage_ && mouse->button() == Qt::LeftButton &&
                               messageLabel_->rect().contains(mouse->position().toPoint());
            // Cleared before the callback runs, so the press is used up whatever the callback does
            // to the alert.
            pressedOnMessage_ = false;
            if (click && onMessageClick)
                onMessageClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DesktopAlert::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QLinearGradient background(0, 0, 0, height());
    // The colours are taken from the palette at each paint, so a changed palette shows at the next
    // one.
    background.setColorAt(0.0, palette().color(QPalette::Base));
    background.setColorAt(1.0, palette().color(QPalette::Window));
    painter.fillRect(rect(), background);
    painter.setPen(palette().color(QPalette::Highlight));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the given size; without
    // the reduction they would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void DesktopAlert::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutMessage();
}

void DesktopAlert::keepOffTaskbar()
{
    // Before the window is shown, and only where there is a window system: asking for the
    // native window creates it.
    if (hints_->connected())
        hints_->keepOffTaskbarAndPager(winId());
}
