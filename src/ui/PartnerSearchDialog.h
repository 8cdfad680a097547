#pragma once

#include "jobs/JobRunner.h"
#include "resolve/Routing.h"
#include "ui/PartnerListFetch.h"
#include "ui/DialogLoop.h"

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

class SettingsStore;
class PartnerModel;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class DbConnection;

// The partner search "PDF doklad - vyhledat partnera". Created at first use and
// reused: the phrase and the focus stay from one opening to the next.
//
// Each opening reads the settings, shows the window at once and lists the configured company's
// address book as a piece of work of the dialog's own job runner: it routes a connection of the
// dialog's own and runs the list statement; the list fills when the server answers, under the
// phrase of that moment. 500 ms after the last key is released in the phrase field the
// statement runs again the same way, on the connection the last answer came on (a refresh);
// typing goes on meanwhile, and a newer refresh abandons a waiting one, which then routes a
// connection anew. Every piece has the deadline of the opening's settings ("LogOn"/"Timeout").
// Result 1 ("zobrazit kartu" or a double click) puts the current partner's company number into
// the main form's `partnerPick` (the empty text while nothing is listed, also while the list is
// on its way); result 2 is "storno". Every closing abandons a waiting piece, empties the list
// and closes the connection.
//
// A company missing in the directory leaves the list empty, with no message. An opening that
// fails shows its error once and leaves the list empty until the next opening; typing then
// refreshes nothing. A refresh that fails shows its error once and leaves the list as it was,
// rows, filter and current partner: the user can still pick from it, and the next key tries
// the server again, on a connection routed anew.
class PartnerSearchDialog : public QDialog {
    Q_OBJECT
public:
    // The list statement, sent exactly so.
    static inline const QString &kListSql = PartnerListFetch::kListSql;
    static constexpr int kDelayMs = 500;

    // storage: the main form's settings store; partnerPick: the main form's field that receives
    // the pick.
    PartnerSearchDialog(SettingsStore &storage, QString &partnerPick, QWidget *parent = nullptr);
    ~PartnerSearchDialog() override;

    // Opens the dialog and returns when it has closed: 1 when a partner was picked, 2 or 0 when
    // cancelled. It shuts the program's other open windows meanwhile, not the ones shown later
    // (runDialogLoop). An opening while it is open only brings it to the front and returns 0 at once.
    int openModal() { return runDialogLoop(*this); }

    // What the dialog's events do; public so that tests can drive them as the events would.
    void onShow();
    void onClose();
    void onPhraseKeyDown();
    void onPhraseKeyUp();
    void applyFilter();
    void showCard();
    void onListDoubleClick();

    // Whether this opening's list has arrived (from its arrival to the closing).
    bool listOpen() const { return listOpen_; }
    // Whether the opening's list or a refresh is waiting for its server.
    bool listWaiting() const { return jobs_.running(); }
    // The runner of the list's work; tools and tests wait on it.
    JobRunner &jobs() { return jobs_; }

    // Every showing starts fetching the list; every hiding closes it.
    void setVisible(bool visible) override;
    // Closing by the window manager counts as "storno".
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    void centreOnWorkArea();
    void makeCurrent(int row);
    // Fetches the list as a piece of work; refresh: keep the current partner, else the first row.
    void fetch(bool refresh);
    void takeRows(PartnerRows rows, bool refresh);

    SettingsStore &storage_;
    QString &partnerPick_;
    // Read by each opening: the directory, the company and the deadline of its pieces.
    std::optional<Routing::Plan> plan_;
    // The connection the last answer of this opening came on, while no piece has it: a refresh
    // takes it up and hands it back with its answer.
    std::shared_ptr<DbConnection> routed_;
    bool listOpen_ = false;
    bool frameKnown_ = false;

    // The controls; each carries its component name as object name.
    QLabel *phraseLabel_ = nullptr;
    QLineEdit *phraseEdit_ = nullptr;
    QTableView *partnerList_ = nullptr;
    QPushButton *showCardButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    QTimer *filterTimer_ = nullptr;
    PartnerModel *model_ = nullptr;
    // Goes with the members, before the controls: no piece's result reaches them afterwards.
    JobRunner jobs_;
};
