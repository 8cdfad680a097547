#pragma once

#include "db/DbQuery.h"
#include "resolve/Routing.h"
#include "ui/DialogLoop.h"

#include <QDialog>
#include <QMetaObject>
#include <QString>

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
// Each opening routes the main form's shared connection to the configured company's database
// with a query of the dialog's own, lists that company's address book and narrows it to the
// phrase 500 ms after the last key is released in the phrase field. Result 1 ("zobrazit kartu"
// or a double click) puts the current partner's company number into the main form's `partnerPick`;
// result 2 is "storno". Every closing disconnects the connection.
class PartnerSearchDialog : public QDialog {
    Q_OBJECT
public:
    // The list statement, sent exactly so.
    static const QString kListSql;
    static constexpr int kDelayMs = 500;

    // storage and connection: the main form's settings store and shared connection; partnerPick: the
    // main form's field that receives the pick.
    PartnerSearchDialog(SettingsStore &storage, DbConnection &connection, QString &partnerPick,
                        QWidget *parent = nullptr);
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

    // Whether the partner list is open (between a showing and its closing).
    bool listOpen() const { return query_.isOpen(); }

    // Every showing opens the list first; every hiding closes it.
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
    void watchForClosedList(bool on);

    DbConnection &connection_;
    QString &partnerPick_;
    Routing routing_;
    // The configured company number, read by each opening; the main form's own is not touched.
    QString companyNumber_;
    QMetaObject::Connection idleWatch_;
    bool frameKnown_ = false;

    // The controls; each carries its component name as object name.
    QLabel *phraseLabel_ = nullptr;
    QLineEdit *phraseEdit_ = nullptr;
    QTableView *partnerList_ = nullptr;
    QPushButton *showCardButton_ = nullptr;
    QPushButton *cancelButton_ = nullptr;
    QTimer *filterTimer_ = nullptr;
    DbQuery query_;
    PartnerModel *model_ = nullptr;
};
