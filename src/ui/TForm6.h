#pragma once

#include "db/ZQuery.h"
#include "resolve/Routing.h"

#include <QDialog>
#include <QMetaObject>
#include <QString>

class FormStorage;
class PartnerModel;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class ZConnection;

// The partner search "PDF doklad - vyhledat partnera" (unit hledat). Created at first use and
// reused: the phrase and the focus stay from one opening to the next.
//
// Each opening routes the main form's shared connection to the configured company's database
// with a query of the dialog's own, lists that company's address book and narrows it to the
// phrase 500 ms after the last key is released in the phrase field. Result 1 ("zobrazit kartu"
// or a double click) puts the current partner's company number into the main form's `hlico`;
// result 2 is "storno". Every closing disconnects the connection.
class TForm6 : public QDialog {
    Q_OBJECT
public:
    // The list statement, sent exactly so.
    static const QString kListSql;
    static constexpr int kDelayMs = 500;

    // storage and connection: the main form's settings store and shared connection; hlico: the
    // main form's field that receives the pick.
    TForm6(FormStorage &storage, ZConnection &connection, QString &hlico, QWidget *parent = nullptr);
    ~TForm6() override;

    // Modal opening; 1 when a partner was picked, 2 or 0 when cancelled.
    int openModal() { return exec(); }

    // Components, named as on the form.
    QLabel *Label1 = nullptr;
    QLineEdit *Edit1 = nullptr;
    QTableView *DBGrid1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QTimer *Timer1 = nullptr;
    ZQuery ZQuery1;
    PartnerModel *DataSource1 = nullptr;

    // Handlers, named after the form's events; public so that tests can drive them as the events
    // would.
    void FormShow();
    void FormClose();
    void Edit1KeyDown();
    void Edit1KeyUp();
    void Timer1Timer();
    void Button1Click();
    void DBGrid1DblClick();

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

    ZConnection &connection_;
    QString &hlico_;
    Routing routing_;
    // The configured company number, read by each opening; the main form's `firma` is not touched.
    QString firma_;
    QMetaObject::Connection idleWatch_;
    bool frameKnown_ = false;
};
