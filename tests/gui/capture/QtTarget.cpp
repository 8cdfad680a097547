// A Qt program for the capture to read: one focused widget holding a text in which "|" marks the
// caret and "[" "]" the selection (the marks are removed). Run it with
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1, as a user's desktop with accessibility on would.
//   capture_target_qt --widget line|plain|password|button --title T --text "Faktura 2018|000123"
// A text too long for the command line comes in a file instead: --text-file PATH (UTF-8).
// Prints "ready" once its window is active and the widget has the focus.
#include "MarkedText.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{QStringLiteral("widget"), QStringLiteral("kind"), QStringLiteral("kind")},
         {QStringLiteral("title"), QStringLiteral("window title"), QStringLiteral("title")},
         {QStringLiteral("text"), QStringLiteral("marked text"), QStringLiteral("text")},
         {QStringLiteral("text-file"), QStringLiteral("marked text in a file"), QStringLiteral("path")}});
    parser.process(app);
    const QString kind = parser.value(QStringLiteral("widget"));
    QString marked = parser.value(QStringLiteral("text"));
    if (parser.isSet(QStringLiteral("text-file"))) {
        QFile file(parser.value(QStringLiteral("text-file")));
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        marked = QString::fromUtf8(file.readAll());
    }
    const MarkedText m = unmark(marked);

    QWidget window;
    window.setWindowTitle(parser.value(QStringLiteral("title")));
    auto *layout = new QVBoxLayout(&window);
    QWidget *focus = nullptr;
    std::function<void()> place = [] {};
    if (kind == QLatin1String("plain")) {
        auto *edit = new QPlainTextEdit(m.text);
        focus = edit;
        place = [edit, m] {
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(qMax(m.start, 0));
            cursor.setPosition(qMax(m.end, 0), QTextCursor::KeepAnchor);
            edit->setTextCursor(cursor);
        };
    } else if (kind == QLatin1String("button")) {
        focus = new QPushButton(m.text);
    } else {
        auto *edit = new QLineEdit(m.text);
        if (kind == QLatin1String("password"))
            edit->setEchoMode(QLineEdit::Password);
        focus = edit;
        place = [edit, m] {
            if (m.start != m.end)
                edit->setSelection(m.start, m.end - m.start);
            else
                edit->setCursorPosition(qMax(m.start, 0));
        };
    }
    layout->addWidget(focus);
    window.resize(420, 160);
    window.show();
    window.activateWindow();
    focus->setFocus();
    place();

    // Ready once the window manager has made the window active and the widget holds the focus.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (window.isActiveWindow() && focus->hasFocus()) {
            place();
            std::printf("ready\n");
            std::fflush(stdout);
            poll.stop();
        }
    });
    poll.start(20);
    return app.exec();
}
