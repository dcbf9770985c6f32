// Menu and find dialog of the text window (TEZV_Text.rc).
#pragma once

#define IDR_TEXTMENU 401
#define IDM_TEXT_CLOSE 4001
#define IDM_TEXT_COPY 4002
#define IDM_TEXT_SELECTALL 4003
#define IDM_TEXT_FIND 4004
#define IDM_TEXT_FINDNEXT 4005
#define IDM_TEXT_FINDPREVIOUS 4006
// The encodings, in the order of TextEncoding.
#define IDM_TEXT_ENCODING 4100

#define IDD_TEXTFIND 402
#define IDC_FIND_TEXT 4201
#define IDC_FIND_NEXT 4202
#define IDC_FIND_PREVIOUS 4203
#define IDC_FIND_STATUS 4204
