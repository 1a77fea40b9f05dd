#pragma once

/** The preset browser's layout in its own units, shared by its behaviour
    (PresetBrowser.cpp) and its painting (PresetBrowserPaint.cpp). Distances "from
    the end" are counted from the browser's right edge or bottom. */
namespace velk::presetBrowserLayout
{
constexpr int sideMargin = 28;        // the title, search field, chips and footer start here
constexpr int chipX = sideMargin, chipWidth = 210, chipHeight = 29, chipPitch = 31;
constexpr int chipTextInset = 12;     // a chip's label and count keep this far from its sides
constexpr int listTop = 108;          // chips and column headings start here
constexpr int listBottomMargin = 72;  // the list ends this far from the end
constexpr int rowsTop = 140, rowHeight = 38, rowPitch = 40;
constexpr int rowX = 262;             // rows start here; they are w - 300 wide
constexpr int rowRightMargin = 38;    // a row hit ends at w - 38
constexpr int starCellWidth = 34;
constexpr int nameTextInset = 4;      // the name column's text starts this far inside the column
constexpr int headingHeight = 26, headingRuleY = 136;
constexpr int ruleX = 250;            // the rule between chips and list
constexpr float corner = 6.0f;        // chips and rows

// Chips of the chip column.
constexpr float pillY = 9.0f, pillHeight = 20.0f, pillPadding = 14.0f, pillCorner = 4.0f;

// The scroll bar, in the rows' right margin.
constexpr int scrollTrackRightEdge = 18;  // from the end
constexpr float scrollThumbX = 32.0f, scrollThumbWidth = 3.0f, scrollThumbMinLength = 24.0f; // x from the end

// The panel behind chips and list.
constexpr float panelInset = 18.0f, panelTop = 98.0f, panelBottomMargin = 70.0f, panelCorner = 8.0f;
constexpr float panelSheenDepth = 120.0f, panelTopLineInset = 26.0f;

// Title and search row.
constexpr float titleY = 22.0f, titleWidth = 300.0f, titleHeight = 22.0f;
constexpr int toolsY = 58, toolsHeight = 34;
constexpr int sourceKeyWidth = 92, sourceKeyPitch = 100;  // FACTORY and USER
constexpr int userKeyFromEnd = 120;
constexpr int searchWidthOffset = 44;  // the search field ends 16 units before FACTORY
constexpr float magnifierX = 17.0f;    // the magnifier's centre from the field's left

// Footer: the rule, the selected preset's lines or the counts, and the keys.
constexpr float footerTop = 68.0f;     // from the end
constexpr float descriptionTop = 66.0f, footerLineHeight = 34.0f;  // from the end; the tags line is the last
constexpr float footerTextMaxWidth = 520.0f, footerTextOffset = 44.0f;  // the text ends 16 units before KEEP OPEN
constexpr float emptyHintHeight = 80.0f;
constexpr int footerKeysFromEnd = 50, footerKeyHeight = 36, footerKeyGap = 10;
constexpr int loadFromEnd = 138, loadWidth = 110, saveAsWidth = 124, deleteWidth = 100, keepOpenWidth = 124;
} // namespace velk::presetBrowserLayout
