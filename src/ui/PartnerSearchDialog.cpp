#include "ui/PartnerSearchDialog.h"
#include "ui/MonitorPlace.h"

#include "ui/ObjectNames.h"
#include "core/AppError.h"
#include "core/ErrorBox.h"
#include "db/DbConnection.h"
#include "ui/FormFont.h"
#include "ui/PartnerModel.h"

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

#include <memory>
#include <utility>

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

PartnerSearchDialog::PartnerSearchDialog(SettingsStore &storage, QString &partnerPick, QWidget *parent) :
    QDialog(parent), storage_(storage), partnerPick_(partnerPick)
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
    } else if (!visible && isVisible()) {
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
    // Filtering is on from the opening, so the arriving list is filtered in the same reset.
    model_->setFiltered(true, phraseEdit_->text());
    plan_ = Routing::plan(storage_);
    fetch(false);
}

void PartnerSearchDialog::onClose()
{
    filterTimer_->stop();
    jobs_.abandon();
    routed_.reset();
    plan_.reset();
    listOpen_ = false;
    model_->setFiltered(false, phraseEdit_->text());
    model_->clear();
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
    // Nothing to refresh before the opening's list has arrived: it arrives under the phrase of
    // its moment anyway. After a failed opening nothing is refreshed until the next opening.
    if (!listOpen_)
        return;
    fetch(true);
}

void PartnerSearchDialog::fetch(bool refresh)
{
    // The connection the last answer came on, else a new one that the work routes. It is the
    // work's until its answer hands it back; an abandoned or failed piece takes it along.
    auto connection = routed_ ? std::exchange(routed_, nullptr) : std::make_shared<DbConnection>();
    // On the work's thread: only these values; the rows come back whole.
    auto work = [this, refresh, connection, plan = *plan_, expected = model_->room()]() -> JobRunner::Finish {
        auto rows = std::make_shared<PartnerRows>();
        if (!PartnerListFetch::run(plan, *connection, expected, *rows))
            return [] {};   // a company missing in the directory: an empty list and no message
        return [this, refresh, connection, rows] {
            routed_ = connection;
            takeRows(std::move(*rows), refresh);
        };
    };
    const int seconds = plan_->timeoutSeconds;
    jobs_.start(std::move(work), plan_->deadline(),
                [seconds] { throw AppError(Routing::deadlineMessage(seconds)); });
}

void PartnerSearchDialog::takeRows(PartnerRows rows, bool refresh)
{
    // The current partner of this moment stays current while the new rows list it unchanged.
    const int current = refresh ? partnerList_->currentIndex().row() : -1;
    const QString ico = model_->ico(current);
    const QString nazev = model_->nazev(current);
    model_->load(std::move(rows), phraseEdit_->text());
    listOpen_ = true;
    const int kept = current >= 0 ? model_->find(ico, nazev) : -1;
    makeCurrent(kept >= 0 ? kept : 0);
}

void PartnerSearchDialog::showCard()
{
    const QModelIndex current = partnerList_->currentIndex();
    partnerPick_ = listOpen_ && current.isValid() ? model_->ico(current.row()) : QString();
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

void PartnerSearchDialog::centreOnWorkArea()
{
    const QScreen *s = MonitorPlace::monitorFor(*this);
    if (!s)
        return;
    // The frame is known from the first showing on; before it the client area is centred.
    const QSize outer = frameGeometry().size().expandedTo(size());
    move(MonitorPlace::centred(s->availableGeometry(), outer));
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
