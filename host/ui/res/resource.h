// Ids of TezMain's menu, dialog templates and controls. Plain numbers only: this
// header is read by the resource compiler as well as by C++.
//
// Control ids repeat across templates (1065 is a button on the Selection page and
// the entry list on the List page), so each control name carries its template.
#ifndef TEZMAIN_RESOURCE_H
#define TEZMAIN_RESOURCE_H

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// Main menu and its commands. There is no command 168.
#define IDR_MAINMENU 158
#define IDM_OPEN 160
#define IDM_CLOSE 161
#define IDM_EXIT 162
#define IDM_SELECTPAGE 163
#define IDM_LISTPAGE 164
#define IDM_HISTORYPAGE 165
#define IDM_EXTRACTPAGE 166
#define IDM_VIEWPAGE 167
#define IDM_OPTIONSPAGE 169
#define IDM_ABOUTPAGE 170
#define IDM_STATUSBAR 171
#define IDM_PANEL 172

// Dialog templates.
#define IDD_SELECTPAGE 190
#define IDD_LISTPAGE 191
#define IDD_HISTORYPAGE 192
#define IDD_EXTRACTPAGE 193
#define IDD_OPTIONSPAGE 194
#define IDD_ABOUTPAGE 195
#define IDD_VIEWPAGE 196
#define IDD_PAGEPANEL 197
#define IDD_PROGRESS 198

// PagePanel (197): one button per page.
#define IDC_PANEL_SELECT 1100
#define IDC_PANEL_LIST 1101
#define IDC_PANEL_HISTORY 1102
#define IDC_PANEL_EXTRACT 1103
#define IDC_PANEL_VIEW 1104
#define IDC_PANEL_OPTIONS 1105
#define IDC_PANEL_ABOUT 1107

// SelectPage (190).
#define IDC_SELECT_FORMLIBS 1062
#define IDC_SELECT_INFO 1063
#define IDC_SELECT_OPEN 1064
#define IDC_SELECT_ABOUT 1065

// ListPage (191).
#define IDC_LIST_ENTRIES 1065

// HistoryPage (192).
#define IDC_HISTORY_LIST 1066
#define IDC_HISTORY_CLEAR 1067

// ExtractPage (193): counters 1 to 4, the search and the run buttons.
#define IDC_EXTRACT_TOTAL 1070
#define IDC_EXTRACT_FORMATS 1071
#define IDC_EXTRACT_SELECTED 1072
#define IDC_EXTRACT_FOUND 1073
#define IDC_EXTRACT_BYTEXT 1074
#define IDC_EXTRACT_BYEXTENSION 1075
#define IDC_EXTRACT_SEARCH 1076
#define IDC_EXTRACT_TEXT 1077
#define IDC_EXTRACT_EXTENSIONS 1078
#define IDC_EXTRACT_ALL 1079
#define IDC_EXTRACT_SELECTION 1080
#define IDC_EXTRACT_GOTO 1102

// OptionsPage (194).
#define IDC_OPTIONS_CHOOSE_EXTRACTFOLDER 1084
#define IDC_OPTIONS_CHOOSE_PLUGINFOLDER 1085
#define IDC_OPTIONS_LAYOUT_FOLDERS 1087
#define IDC_OPTIONS_LAYOUT_FORMATS 1088
#define IDC_OPTIONS_EXTRACTFOLDER 1089
#define IDC_OPTIONS_PLUGINFOLDER 1090
#define IDC_OPTIONS_BUFFERSIZE 1106
#define IDC_OPTIONS_APPLY 1107

// ViewPage (196).
#define IDC_VIEW_AUTOVIEW 1100
#define IDC_VIEW_VIEWLIBS 1101
#define IDC_VIEW_OPTIONS 1102
#define IDC_VIEW_ABOUT 1103
#define IDC_VIEW_EXTENSIONS 1104

// Extraction progress dialog (198).
#define IDC_PROGRESS_FILE 1094
#define IDC_PROGRESS_STOP 1096
#define IDC_PROGRESS_COUNTER 1097

#endif
