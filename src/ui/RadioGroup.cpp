#include "ui/RadioGroup.h"

#include <QEvent>
#include <QRadioButton>

RadioGroup::RadioGroup(const QString &caption, QWidget *parent) : QGroupBox(caption, parent)
{
    setFlat(true);
}

void RadioGroup::setItemIndex(int index)
{
    if (index < 0 || index >= items_.size())
        index = -1;
    if (index == itemIndex_)
        return;
    itemIndex_ = index;
    showSelection();
    if (onClick)
        onClick();
}

void RadioGroup::setItems(const QStringList &items)
{
    items_ = items;
    if (itemIndex_ >= items_.size())
        itemIndex_ = int(items_.size()) - 1;
    rebuildButtons();
}

void RadioGroup::setItemText(int index, const QString &text)
{
    if (index < 0 || index >= items_.size())
        return;
    items_[index] = text;
    buttons_[index]->setText(text);
}

QRadioButton *RadioGroup::button(int index) const
{
    return index >= 0 && index < buttons_.size() ? buttons_[index] : nullptr;
}

void RadioGroup::rebuildButtons()
{
    // Buttons are reused so that a handler running inside a button's signal never loses it.
    while (buttons_.size() > items_.size()) {
        QRadioButton *gone = buttons_.takeLast();
        gone->hide();
        gone->deleteLater();
    }
    while (buttons_.size() < items_.size()) {
        const int index = int(buttons_.size());
        auto *b = new QRadioButton(this);
        connect(b, &QRadioButton::toggled, this,
                [this, index](bool checked) { userToggled(index, checked); });
        // Keep the group's buttons together in the focus chain.
        if (!buttons_.isEmpty())
            QWidget::setTabOrder(buttons_.last(), b);
        buttons_.append(b);
        if (isVisible())
            b->show();
    }
    for (int i = 0; i < items_.size(); ++i)
        buttons_[i]->setText(items_[i]);
    showSelection();
    arrangeButtons();
}

void RadioGroup::showSelection()
{
    for (int i = 0; i < buttons_.size(); ++i) {
        QRadioButton *b = buttons_[i];
        const QSignalBlocker block(b);
        // Auto-exclusive buttons refuse to clear the checked one; needed for "none selected".
        b->setAutoExclusive(false);
        b->setChecked(i == itemIndex_);
        b->setAutoExclusive(true);
        // Tab enters the group at its selected button (the first when none is), as on Windows;
        // the arrow keys move within the group.
        const bool tabStop = i == itemIndex_ || (itemIndex_ < 0 && i == 0);
        b->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void RadioGroup::userToggled(int index, bool checked)
{
    if (!checked || index == itemIndex_)
        return;
    itemIndex_ = index;
    showSelection();
    if (onClick)
        onClick();
}

void RadioGroup::arrangeButtons()
{
    if (buttons_.isEmpty())
        return;
    // The items share the space below the caption evenly, one per row.
    const int top = fontMetrics().height();
    const int rowHeight = qMax(1, (height() - top - 4) / int(buttons_.size()));
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setGeometry(8, top + i * rowHeight, qMax(1, width() - 16), rowHeight);
}

void RadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    arrangeButtons();
}

void RadioGroup::changeEvent(QEvent *event)
{
    QGroupBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        arrangeButtons();
}
