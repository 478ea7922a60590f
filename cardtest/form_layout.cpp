/*
 * Holds the main form's data and two ways to read it: by control id and by tab order. Layout uses
 * the id's number as an index into kControls, so the rows must stay in the order of the ControlId
 * enumerators. The label captions for the holder fields are put together at start-up and the table
 * keeps bare pointers into them. TabStops sorts the focusable controls for the window that builds
 * itself from the table.
 */
#include "form_layout.h"

#include <algorithm>
#include <string>

#include "holder_line.h"

namespace cardtest {
namespace {

// The captions of the six holder labels: each field's own label and the
// full-width colon of the form's captions.
std::string HolderCaption(std::size_t field) { return std::string(common::kHolderFields[field].label) + "："; }
// Must stay above kControls: objects in one source file are initialised from top to bottom, and
// the table takes c_str() of these strings. They are const and live as long as the program, so
// those pointers stay valid.
const std::array<std::string, common::kHolderFieldCount> kHolderCaptions = {
    HolderCaption(0), HolderCaption(1), HolderCaption(2), HolderCaption(3), HolderCaption(4), HolderCaption(5)};

}  // namespace

// The size is that of the whole window with its frame, so a toolkit that sizes the client area has
// to subtract the frame.
const FormLayout kForm = {"TForm1", "HY三代市民卡应用图书馆接口测试程序2020年12月", 685, 350, "MS Sans Serif", -11, 96};

// clang-format off
const std::array<ControlLayout, kControlCount> kControls = {{
  {ControlId::Label3,           "Label3",           ControlKind::Label,   32,  32,  81, 13, kHolderCaptions[0].c_str(), kNoTabStop},
  {ControlId::Edit_CardNo,      "Edit_CardNo",      ControlKind::Edit,   120,  32, 241, 21, "",                0},
  {ControlId::Label23,          "Label23",          ControlKind::Label,  376,  32,  81, 13, kHolderCaptions[1].c_str(), kNoTabStop},
  {ControlId::Edit_Name,        "Edit_Name",        ControlKind::Edit,   464,  32, 129, 21, "",                1},
  {ControlId::Label24,          "Label24",          ControlKind::Label,   32,  83, 113, 13, kHolderCaptions[2].c_str(), kNoTabStop},
  {ControlId::Edit_PID,         "Edit_PID",         ControlKind::Edit,   156,  83, 241, 21, "",                2},
  {ControlId::Label25,          "Label25",          ControlKind::Label,  424,  83, 105, 13, kHolderCaptions[3].c_str(), kNoTabStop},
  {ControlId::Edit_PIDType,     "Edit_PIDType",     ControlKind::Edit,   544,  83,  33, 21, "",                3},
  {ControlId::Label26,          "Label26",          ControlKind::Label,   32, 131,  89, 13, kHolderCaptions[4].c_str(), kNoTabStop},
  {ControlId::Edit_Sex,         "Edit_Sex",         ControlKind::Edit,   120, 131,  41, 21, "",                4},
  {ControlId::Label164,         "Label164",         ControlKind::Label,  184, 131,  89, 18, kHolderCaptions[5].c_str(), kNoTabStop},
  {ControlId::Edit_touchcardno, "Edit_touchcardno", ControlKind::Edit,   280, 131,  97, 21, "",                5},
  {ControlId::Button1,          "Button1",          ControlKind::Button, 424, 128,  75, 25, "读取信息",         6},
  {ControlId::Label1,           "Label1",           ControlKind::Label,   32, 184,  81, 13, "二维码串：",       kNoTabStop},
  {ControlId::Edit_qrinfo,      "Edit_qrinfo",      ControlKind::Edit,   120, 184, 241, 21, "",                10},
  {ControlId::Button3,          "Button3",          ControlKind::Button, 408, 184,  75, 25, "读取",             11},
  {ControlId::Label20,          "Label20",          ControlKind::Label,   32, 236,  65, 13, "错误代码：",       kNoTabStop},
  {ControlId::Edit_errno,       "Edit_errno",       ControlKind::Edit,   112, 236, 113, 21, "-200001",         7},
  {ControlId::Label22,          "Label22",          ControlKind::Label,   30, 276,  66, 13, "错误信息：",       kNoTabStop},
  {ControlId::Edit_errmessage,  "Edit_errmessage",  ControlKind::Edit,   108, 276, 445, 21, "",                8},
  {ControlId::Button2,          "Button2",          ControlKind::Button, 584, 272,  75, 25, "获取",             9},
}};
// clang-format on

const ControlLayout& Layout(ControlId id) { return kControls[static_cast<std::size_t>(id)]; }

// Places each control at the index equal to its tab order, so the table's row order does not
// matter: Button2, the last row, has order 9 and lands in stops[9], ahead of Edit_qrinfo with 10.
std::array<const ControlLayout*, 12> TabStops() {
  std::array<const ControlLayout*, 12> stops{};
  for (const ControlLayout& control : kControls) {
    // For a label, -1 turns into a huge unsigned number here, which the test below rejects before
    // it can serve as an index.
    const auto order = static_cast<std::size_t>(control.tabOrder);
    if (control.tabOrder != kNoTabStop && order < stops.size()) stops[order] = &control;
  }
  // Callers use the entries without a null check, so the table must give each order from 0 to 11
  // to exactly one control. A duplicate would overwrite an entry and leave another one null.
  return stops;
}

}  // namespace cardtest
