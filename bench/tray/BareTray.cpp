// The baseline tray program: what any Qt tray program does at the least. A tray icon with a
// drawn icon and a small menu; nothing else.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x2a, 0x6f, 0xb0));
        painter.drawEllipse(2, 2, 28, 28);
    }

    QMenu menu;
    menu.addAction(QStringLiteral("otevřít"));
    menu.addSeparator();
    QObject::connect(menu.addAction(QStringLiteral("konec")), &QAction::triggered, &app, &QApplication::quit);

    const QIcon icon(pixmap);
    QSystemTrayIcon tray(icon);
    tray.setContextMenu(&menu);
    tray.show();
    return app.exec();
}
