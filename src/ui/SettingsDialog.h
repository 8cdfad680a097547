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

// The settings dialog "TarVel náhledy - nastavení". Created once, reused.
// Every opening restores the controls from the settings file; every closing saves them all.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // iniPath: the settings file, asked at every access. setHotKeyCode: the main form's hot key,
    // set at once by the mode choices and by a recorded combination.
    SettingsDialog(std::function<QString()> iniPath, std::function<void(std::uint16_t)> setHotKeyCode,
                   QWidget *parent = nullptr);
    ~SettingsDialog() override;

    // Opens the dialog and returns its result when it has closed and its values are stored. It
    // shuts the program's other open windows meanwhile, not the ones shown later (runDialogLoop).
    // An opening while it is open only brings it to the front and returns 0 at once.
    int openModal();
    // The same for a new company number: companyEdit_ empty and enabled, its restore skipped.
    int openForNewCompany();
    // The year format the classifier reads: 1 four-digit years, anything else two-digit.
    int yearFormat() const;
    // The choice every radio group is built with (and shows until the first restore).
    static constexpr int kBuiltInItemIndex = 1;
    // At program end: saves only while the dialog is open (restored and not saved).
    void saveIfOpen();
    // The same for an end by exit() (the X server gone), when no window may open: a refused write
    // is dropped unseen.
    void saveIfOpenSilently() noexcept;
    // At the session manager's save request: the values reach the file while the dialog stays
    // open; its closing or the end saves them again.
    void saveCopyIfOpen();

    bool isRecordingKeys() const { return recordingKeys_; }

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

    // What the dialog's events do.
    void stopRecording();
    void onShow();
    void onActivationChoice();
    void onKeyDown(QKeyEvent *event);
    void onCloseButton();

    std::function<void(std::uint16_t)> setHotKeyCode_;
    std::unique_ptr<DialogStorage> storage_;
    QStringList skipAtRestore_;
    bool open_ = false;
    bool recordingKeys_ = false;
    bool keyPreview_ = false;

    // The controls; each carries its component name as object name.
    QLabel *companyLabel_ = nullptr;
    QLineEdit *companyEdit_ = nullptr;
    RadioGroup *yearFormatGroup_ = nullptr;
    QCheckBox *invoiceCheck_ = nullptr;
    QCheckBox *cardCheck_ = nullptr;
    QCheckBox *orderCheck_ = nullptr;
    QCheckBox *contractCheck_ = nullptr;
    QCheckBox *inputBoxCheck_ = nullptr;
    RadioGroup *displayGroup_ = nullptr;
    RadioGroup *activationGroup_ = nullptr;
    QLabel *recordingLabel_ = nullptr;
    QPushButton *closeButton_ = nullptr;
};
