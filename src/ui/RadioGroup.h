#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>
#include <functional>

class QRadioButton;

// A captioned frame with one radio button per item, used as a VCL radio group: the selection is an
// index (-1 none) and onClick runs only when that index changes, whether the user picked another
// item or the program set one.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit RadioGroup(const QString &caption, QWidget *parent = nullptr);

    int itemIndex() const { return itemIndex_; }
    // An index outside the items selects none.
    void setItemIndex(int index);

    QStringList items() const { return items_; }
    // Replaces the items and keeps the selected index, or selects the last item when the list got
    // shorter than it. Never runs onClick.
    void setItems(const QStringList &items);
    // Changes one item's text; an index outside the items is ignored.
    void setItemText(int index, const QString &text);

    // The radio button of an item, nullptr outside the items.
    QRadioButton *button(int index) const;

    std::function<void()> onClick;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuildButtons();
    void arrangeButtons();
    void showSelection();
    void userToggled(int index, bool checked);

    QStringList items_;
    QList<QRadioButton *> buttons_;
    int itemIndex_ = -1;
};
