#include "settings/output_choice_row.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>

#include "settings/option_controls.h"
#include "settings/output_choice.h"

namespace quorvex::settings {

OutputChoiceRow::OutputChoiceRow(TextBox& choice, Lister list, QWidget* parent)
    : QWidget(parent), choice_(choice), list_(std::move(list)) {
    if (!list_) list_ = [] { return platform::ListOutputDevices(); };
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 0);  // apart from the group above, as the others are
    row->addWidget(new QLabel(QStringLiteral("出力先"), this));
    box_ = new QComboBox(this);
    box_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    row->addWidget(box_, 1);
    connect(box_, QOverload<int>::of(&QComboBox::activated), this, [this](int index) {
        choice_.setText(box_->itemData(index).toString());
    });
    QPointer<OutputChoiceRow> self(this);
    After(choice_.onChange, [self] {
        if (self) self->Select();
    });
    Select();
}

void OutputChoiceRow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    Refresh();
}

void OutputChoiceRow::Refresh() {
    listed_ = list_();
    Select();
}

void OutputChoiceRow::Select() {
    const QSignalBlocker block(box_);
    box_->clear();
    const std::vector<platform::OutputDevice> items = OutputChoices(listed_, choice_.text());
    for (const platform::OutputDevice& d : items) {
        box_->addItem(d.label, d.id);
        if (d.id == choice_.text()) box_->setCurrentIndex(box_->count() - 1);
    }
}

}  // namespace quorvex::settings
