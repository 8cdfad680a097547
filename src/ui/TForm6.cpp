#include "ui/TForm6.h"

#include "core/ErrorBox.h"
#include "ui/FormFont.h"
#include "db/ZConnection.h"
#include "ui/PartnerModel.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWindow>

const QString TForm6::kListSql = QStringLiteral(
    "select ico, concat(nazevpodni, \", \", sidlo, \", \",psc, \", \", posta) as nazev from adresar order by nazevpodni");

namespace {

constexpr int kClientWidth = 557;
constexpr int kClientHeight = 331;

QPushButton *button(const QString &text, const QRect &place, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setGeometry(place);
    // Neither button is the default one: Enter closes nothing.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

} // namespace

TForm6::TForm6(FormStorage &storage, ZConnection &connection, QString &hlico, QWidget *parent)
    : QDialog(parent), ZQuery1(connection), connection_(connection), hlico_(hlico), routing_(storage, connection)
{
    setWindowTitle(QStringLiteral("PDF doklad - vyhledat partnera"));
    // A sizeable frame with a caption but no system menu and no caption buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(formFont(11));
    resize(kClientWidth, kClientHeight);
    createControls();
}

TForm6::~TForm6()
{
    watchForClosedList(false);
    Edit1->removeEventFilter(this);
    DBGrid1->viewport()->removeEventFilter(this);
    if (windowHandle())
        windowHandle()->removeEventFilter(this);
    if (isVisible())
        FormClose();
}

void TForm6::createControls()
{
    // Created in the focus order, so that the first opening focuses the list.
    DataSource1 = new PartnerModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setGeometry(17, 51, 529, 230);
    DBGrid1->setModel(DataSource1);
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->hide();
    // Every row of one height: the view never measures a row of a long list.
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    DBGrid1->setShowGrid(false);
    DBGrid1->setWordWrap(false);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setTabKeyNavigation(false);
    // A double click anywhere on the list picks, as on the original grid, also below the rows.
    DBGrid1->viewport()->installEventFilter(this);

    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(152, 24, 397, 21);
    Edit1->installEventFilter(this);

    Button1 = button(QStringLiteral("zobrazit kartu"), {304, 298, 115, 25}, this);
    connect(Button1, &QPushButton::clicked, this, [this] { ErrorBox::guarded([this] { Button1Click(); }); });
    Button2 = button(QStringLiteral("storno"), {425, 298, 115, 25}, this);
    connect(Button2, &QPushButton::clicked, this, [this] { done(2); });

    Label1 = new QLabel(QStringLiteral("Vyhledat frázi v názvu"), this);
    Label1->move(17, 27);
    Label1->adjustSize();

    QWidget::setTabOrder(DBGrid1, Edit1);
    QWidget::setTabOrder(Edit1, Button1);
    QWidget::setTabOrder(Button1, Button2);

    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(kDelayMs);
    // A coarse timer may fire a little early; the delay is counted from the last key release.
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, [this] { ErrorBox::guarded([this] { Timer1Timer(); }); });
}

void TForm6::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        ErrorBox::guarded([this] { FormShow(); });
        centreOnWorkArea();
        watchForClosedList(true);
    } else if (!visible && isVisible()) {
        watchForClosedList(false);
        FormClose();
    }
    QDialog::setVisible(visible);
}

void TForm6::reject()
{
    done(2);
}

void TForm6::FormShow()
{
    // A company missing in the directory leaves the list empty, with no message.
    if (routing_.route(ZQuery1, firma_, {}) != Routing::Outcome::Routed)
        return;
    ZQuery1.setSQL(kListSql);
    ZQuery1.setParams({});
    ZQuery1.open();
    DataSource1->load(ZQuery1);
    DataSource1->setFiltered(true, Edit1->text());
    makeCurrent(0);
}

void TForm6::FormClose()
{
    Timer1->stop();
    ZQuery1.close();
    DataSource1->setFiltered(false, Edit1->text());
    DataSource1->clear();
    connection_.disconnect();
}

void TForm6::Edit1KeyDown()
{
    Timer1->stop();
}

void TForm6::Edit1KeyUp()
{
    Timer1->start();
}

void TForm6::Timer1Timer()
{
    Timer1->stop();
    DataSource1->dropIfSourceClosed();
    if (!ZQuery1.isOpen())
        return;
    const int current = DBGrid1->currentIndex().row();
    const QString ico = DataSource1->ico(current);
    const QString nazev = DataSource1->nazev(current);

    // The statement runs again on the server; the rows pass the phrase of this moment.
    ZQuery1.close();
    try {
        ZQuery1.open();
    } catch (...) {
        DataSource1->clear();
        throw;
    }
    DataSource1->load(ZQuery1, Edit1->text());
    const int kept = current >= 0 ? DataSource1->find(ico, nazev) : -1;
    makeCurrent(kept >= 0 ? kept : 0);
}

void TForm6::Button1Click()
{
    DataSource1->dropIfSourceClosed();
    const QModelIndex current = DBGrid1->currentIndex();
    hlico_ = ZQuery1.isOpen() && current.isValid() ? DataSource1->ico(current.row()) : QString();
    done(1);
}

void TForm6::DBGrid1DblClick()
{
    Button1->click();
}

void TForm6::makeCurrent(int row)
{
    if (row < 0 || row >= DataSource1->rowCount())
        return;
    const QModelIndex index = DataSource1->index(row, 0);
    DBGrid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    DBGrid1->scrollTo(index);
}

void TForm6::watchForClosedList(bool on)
{
    // A nested activation (a clipboard change or the hot key inside this dialog's loop) routes
    // the shared connection, which closes the list query. Looking before the loop waits again
    // empties the grid as soon as that activation is over; it costs a pointer test.
    if (on && !idleWatch_) {
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            idleWatch_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                 [this] { DataSource1->dropIfSourceClosed(); });
    } else if (!on && idleWatch_) {
        disconnect(idleWatch_);
        idleWatch_ = {};
    }
}

void TForm6::centreOnWorkArea()
{
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    // The frame is known from the first showing on; before it the client area is centred.
    const QSize outer = frameGeometry().size().expandedTo(size());
    move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

void TForm6::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window manager's frame is known only once it has framed the window: at the first
    // showing the client area was centred, so centre again when the frame is there.
    if (!frameKnown_ && windowHandle())
        windowHandle()->installEventFilter(this);
}

void TForm6::keyPressEvent(QKeyEvent *event)
{
    // Neither button is the cancel or the default button: Escape closes nothing, and Enter
    // presses only a button that has the focus.
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        if (auto *focused = qobject_cast<QPushButton *>(focusWidget()))
            focused->click();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TForm6::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && !frameKnown_) {
        if (!windowHandle()->frameMargins().isNull()) {
            frameKnown_ = true;
            windowHandle()->removeEventFilter(this);
            centreOnWorkArea();
        }
    } else if (watched == Edit1) {
        // A held key repeats press and release; only the real release starts the delay, so a
        // held key refreshes nothing until it is let go.
        if (event->type() == QEvent::KeyPress)
            Edit1KeyDown();
        else if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            Edit1KeyUp();
    } else if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick
               && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        ErrorBox::guarded([this] { DBGrid1DblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
