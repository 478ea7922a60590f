// The main form as data: its caption and size, and every control with its
// name, kind, place, size, text and tab order. The Qt and the Win32 window are
// both built from this one table, so the two cannot drift apart.
#pragma once

#include <array>
#include <cstddef>

#include "holder_line.h"

namespace cardtest {

// One entry per control, in the order of the layout table.
enum class ControlId {
  Label3,
  Edit_CardNo,
  Label23,
  Edit_Name,
  Label24,
  Edit_PID,
  Label25,
  Edit_PIDType,
  Label26,
  Edit_Sex,
  Label164,
  Edit_touchcardno,
  Button1,
  Label1,
  Edit_qrinfo,
  Button3,
  Label20,
  Edit_errno,
  Label22,
  Edit_errmessage,
  Button2,
};
constexpr std::size_t kControlCount = 21;

enum class ControlKind { Label, Edit, Button };

constexpr int kNoTabStop = -1;

struct ControlLayout {
  ControlId id;
  const char* name;  // the control's name, also its object name in Qt
  ControlKind kind;
  int left, top, width, height;  // client coordinates at 96 pixels per inch
  const char* text;              // caption or initial text, GBK
  int tabOrder;                  // kNoTabStop for labels
};

struct FormLayout {
  const char* className;
  const char* caption;  // GBK
  int outerWidth, outerHeight;
  const char* fontName;
  int fontHeight;  // negative: character height in pixels at 96 pixels per inch
  int designDpi;
};

extern const FormLayout kForm;
extern const std::array<ControlLayout, kControlCount> kControls;

const ControlLayout& Layout(ControlId id);

// Controls that take the focus, in tab order.
std::array<const ControlLayout*, 12> TabStops();

// The six boxes of a card read, in the order of the fields.
constexpr std::array<ControlId, common::kHolderFieldCount> kHolderEdits = {ControlId::Edit_CardNo, ControlId::Edit_Name,
                                                   ControlId::Edit_PID,    ControlId::Edit_PIDType,
                                                   ControlId::Edit_Sex,    ControlId::Edit_touchcardno};

}  // namespace cardtest
