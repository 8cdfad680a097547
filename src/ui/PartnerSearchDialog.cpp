#include "ui/PartnerSearchDialog.h"

#include "ui/ObjectNames.h"
#include "core/ErrorBox.h"
#include "ui/FormFont.h"
#include "db/DbConnection.h"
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

const QString PartnerSearchDialog::kListSql =
    QStringLiteral("select ico, concat(nazevpodni, \", \", sidlo, \", \",psc, \", \", posta) as nazev from "
                   "adresar order by nazevpodni");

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

}   // namespace

PartnerSearchDialog::PartnerSearchDialog(SettingsStore &storage, DbConnection &connection,
                                         QString &partnerPick, QWidget *parent) :
    QDialog(parent),
    connection_(connection), partnerPick_(partnerPick), routing_(storage, connection), query_(connection)
{
    setWindowTitle(QStringLiteral("PDF doklad - vyhledat partnera"));
    // A sizeable frame with a caption but no system menu and no caption buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFont(formFont(11));
    resize(kClientWidth, kClientHeight);
    createControls();
}

PartnerSearchDialog::~PartnerSearchDialog()
{
    watchForClosedList(false);
    phraseEdit_->removeEventFilter(this);
    partnerList_->viewport()->removeEventFilter(this);
    if (windowHandle())
        windowHandle()->removeEventFilter(this);
    if (isVisible())
        onClose();
}

void PartnerSearchDialog::createControls()
{
    // Created in the focus order, so that the first opening focuses the list.
    model_ = new PartnerModel(this);
    partnerList_ = new QTableView(this);
    partnerList_->setGeometry(17, 51, 529, 230);
    partnerList_->setModel(model_);
    partnerList_->horizontalHeader()->hide();
    partnerList_->horizontalHeader()->setStretchLastSection(true);
    partnerList_->verticalHeader()->hide();
    // Every row of one height: the view never measures a row of a long list.
    partnerList_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    partnerList_->verticalHeader()->setDefaultSectionSize(partnerList_->fontMetrics().height() + 4);
    partnerList_->setShowGrid(false);
    partnerList_->setWordWrap(false);
    partnerList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    partnerList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    partnerList_->setSelectionMode(QAbstractItemView::SingleSelection);
    partnerList_->setTabKeyNavigation(false);
    // A double click anywhere on the list picks, as on the original grid, also below the rows.
    partnerList_->viewport()->installEventFilter(this);

    phraseEdit_ = new QLineEdit(this);
    phraseEdit_->setGeometry(152, 24, 397, 21);
    phraseEdit_->installEventFilter(this);

    showCardButton_ = button(QStringLiteral("zobrazit kartu"), {304, 298, 115, 25}, this);
    connect(showCardButton_, &QPushButton::clicked, this,
            [this] { ErrorBox::guarded([this] { showCard(); }); });
    cancelButton_ = button(QStringLiteral("storno"), {425, 298, 115, 25}, this);
    connect(cancelButton_, &QPushButton::clicked, this, [this] { done(2); });

    phraseLabel_ = new QLabel(QStringLiteral("Vyhledat frázi v názvu"), this);
    phraseLabel_->move(17, 27);
    phraseLabel_->adjustSize();

    QWidget::setTabOrder(partnerList_, phraseEdit_);
    QWidget::setTabOrder(phraseEdit_, showCardButton_);
    QWidget::setTabOrder(showCardButton_, cancelButton_);
    setObjectNames({{phraseLabel_, "Label1"},
                    {phraseEdit_, "Edit1"},
                    {partnerList_, "DBGrid1"},
                    {showCardButton_, "Button1"},
                    {cancelButton_, "Button2"},
                    {model_, "DataSource1"}});

    filterTimer_ = new QTimer(this);
    filterTimer_->setObjectName(QStringLiteral("Timer1"));
    filterTimer_->setSingleShot(true);
    filterTimer_->setInterval(kDelayMs);
    // A coarse timer may fire a little early; the delay is counted from the last key release.
    filterTimer_->setTimerType(Qt::PreciseTimer);
    connect(filterTimer_, &QTimer::timeout, this, [this] { ErrorBox::guarded([this] { applyFilter(); }); });
}

void PartnerSearchDialog::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        ErrorBox::guarded([this] { onShow(); });
        centreOnWorkArea();
        watchForClosedList(true);
    } else if (!visible && isVisible()) {
        watchForClosedList(false);
        onClose();
    }
    QDialog::setVisible(visible);
}

void PartnerSearchDialog::reject()
{
    done(2);
}

void PartnerSearchDialog::onShow()
{
    // A company missing in the directory leaves the list empty, with no message.
    if (routing_.route(query_, companyNumber_, {}) != Routing::Outcome::Routed)
        return;
    query_.setSQL(kListSql);
    query_.setParams({});
    query_.open();
    model_->load(query_);
    model_->setFiltered(true, phraseEdit_->text());
    makeCurrent(0);
}

void PartnerSearchDialog::onClose()
{
    filterTimer_->stop();
    query_.close();
    model_->setFiltered(false, phraseEdit_->text());
    model_->clear();
    connection_.disconnect();
}

void PartnerSearchDialog::onPhraseKeyDown()
{
    filterTimer_->stop();
}

void PartnerSearchDialog::onPhraseKeyUp()
{
    filterTimer_->start();
}

void PartnerSearchDialog::applyFilter()
{
    filterTimer_->stop();
    model_->dropIfSourceClosed();
    if (!query_.isOpen())
        return;
    const int current = partnerList_->currentIndex().row();
    const QString ico = model_->ico(current);
    const QString nazev = model_->nazev(current);

    // The statement runs again on the server; the rows pass the phrase of this moment.
    query_.close();
    try {
        query_.open();
    } catch (...) {
        model_->clear();
        throw;
    }
    model_->load(query_, phraseEdit_->text());
    const int kept = current >= 0 ? model_->find(ico, nazev) : -1;
    makeCurrent(kept >= 0 ? kept : 0);
}

void PartnerSearchDialog::showCard()
{
    model_->dropIfSourceClosed();
    const QModelIndex current = partnerList_->currentIndex();
    partnerPick_ = query_.isOpen() && current.isValid() ? model_->ico(current.row()) : QString();
    done(1);
}

void PartnerSearchDialog::onListDoubleClick()
{
    showCardButton_->click();
}

void PartnerSearchDialog::makeCurrent(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    const QModelIndex index = model_->index(row, 0);
    partnerList_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
    partnerList_->scrollTo(index);
}

void PartnerSearchDialog::watchForClosedList(bool on)
{
    // A nested activation (a clipboard change or the hot key inside this dialog's loop) routes
    // the shared connection, which closes the list query. Looking before the loop waits again
    // empties the grid as soon as that activation is over; it costs a pointer test.
    if (on && !idleWatch_) {
        if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
            idleWatch_ = connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                 [this] { model_->dropIfSourceClosed(); });
    } else if (!on && idleWatch_) {
        disconnect(idleWatch_);
        idleWatch_ = {};
    }
}

void PartnerSearchDialog::centreOnWorkArea()
{
    QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    // The frame is known from the first showing on; before it the client area is centred.
    const QSize outer = frameGeometry().size().expandedTo(size());
    move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
}

void PartnerSearchDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window manager's frame is known only once it has framed the window: at the first
    // showing the client area was centred, so centre again when the frame is there.
    if (!frameKnown_ && windowHandle())
        windowHandle()->installEventFilter(this);
}

void PartnerSearchDialog::keyPressEvent(QKeyEvent *event)
{
    // Neither button is the cancel or the default button: Escape closes nothing, and Enter
    // presses only a button that has the focus.
    switch (event->key()) {
    case Qt::Key_Escape: event->accept(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        if (auto *focused = qobject_cast<QPushButton *>(focusWidget()))
            focused->click();
        return;
    default: QDialog::keyPressEvent(event);
    }
}

bool PartnerSearchDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && !frameKnown_) {
        if (!windowHandle()->frameMargins().isNull()) {
            frameKnown_ = true;
            windowHandle()->removeEventFilter(this);
            centreOnWorkArea();
        }
    } else if (watched == phraseEdit_) {
        // A held key repeats press and release; only the real release starts the delay, so a
        // held key refreshes nothing until it is let go.
        if (event->type() == QEvent::KeyPress)
            onPhraseKeyDown();
        else if (event->type() == QEvent::KeyRelease && !static_cast<QKeyEvent *>(event)->isAutoRepeat())
            onPhraseKeyUp();
    } else if (watched == partnerList_->viewport() && event->type() == QEvent::MouseButtonDblClick &&
               static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        ErrorBox::guarded([this] { onListDoubleClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
