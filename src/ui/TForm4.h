#pragma once

#include <QDialog>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class RadioGroup;
class DialogStorage;

// The settings dialog "TarVel náhledy - nastavení" (unit Unit4). Created once, reused.
// Every opening restores the controls from the settings file; every closing saves them all.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    // iniPath: the settings file, asked at every access. setHotKeyCode: the main form's hot key
    // (JvApplicationHotKey1), set at once by the mode choices and by a recorded combination.
    TForm4(std::function<QString()> iniPath, std::function<void(std::uint16_t)> setHotKeyCode,
           QWidget *parent = nullptr);
    ~TForm4() override;

    // Modal opening; returns when the dialog has closed and its values are stored.
    int openModal();
    // Modal opening for a new company number: Edit1 empty and enabled, its restore skipped.
    int openForNewCompany();
    // The year format the classifier reads: 1 four-digit years, anything else two-digit.
    int yearFormat() const;
    // The choice every radio group is built with (and shows until the first restore).
    static constexpr int kBuiltInItemIndex = 1;
    // At program end: saves only while the dialog is open (restored and not saved).
    void saveIfOpen();

    // Components, named as on the form.
    QLabel *Label2 = nullptr;
    QLineEdit *Edit1 = nullptr;
    RadioGroup *RadioGroup1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    QCheckBox *CheckBox2 = nullptr;
    QCheckBox *CheckBox3 = nullptr;
    QCheckBox *CheckBox5 = nullptr;
    QCheckBox *CheckBox4 = nullptr;
    RadioGroup *RadioGroup2 = nullptr;
    RadioGroup *RadioGroup3 = nullptr;
    QLabel *Label1 = nullptr;
    QPushButton *JvTransparentButton1 = nullptr;

    bool ZachytKlaves() const { return zachytKlaves_; }

    // Every showing restores the values first; every hiding (the button, the close box, Escape,
    // the window manager's close) saves them once.
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createControls();
    void setTabOrderOfControls();
    std::unique_ptr<DialogStorage> createStorage(std::function<QString()> iniPath);
    void moveToScreenCentre();
    void opening();
    void closing();
    void setCaptureMode(bool on);
    void setKeyPreview(bool on);

    // Handlers, named after the form's events.
    void FormCreate();
    void FormShow();
    void RadioGroup3Click();
    void FormKeyDown(QKeyEvent *event);
    void JvTransparentButton1Click();

    std::function<void(std::uint16_t)> setHotKeyCode_;
    std::unique_ptr<DialogStorage> storage_;
    QStringList skipAtRestore_;
    bool open_ = false;
    bool zachytKlaves_ = false;
    bool keyPreview_ = false;
};
