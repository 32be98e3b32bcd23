// The output choice on the options window's extended page: "出力先" and a
// list of OutputChoices. The devices are listed afresh each time the row
// shows; picking one sets the option object (its handler points the engines
// at it), and the row follows whatever else sets the object.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "platform/output_devices.h"

class QComboBox;

namespace quorvex::settings {

class TextBox;

class OutputChoiceRow : public QWidget {
    Q_OBJECT
  public:
    using Lister = std::function<std::vector<platform::OutputDevice>()>;
    // list: the devices to offer (null: platform::ListOutputDevices).
    OutputChoiceRow(TextBox& choice, Lister list = {}, QWidget* parent = nullptr);

    QComboBox* Box() const { return box_; }
    // Lists the devices again and selects the choice in force.
    void Refresh();

  protected:
    void showEvent(QShowEvent* e) override;

  private:
    void Select();

    TextBox& choice_;
    Lister list_;
    QComboBox* box_ = nullptr;
    std::vector<platform::OutputDevice> listed_;
};

}  // namespace quorvex::settings
