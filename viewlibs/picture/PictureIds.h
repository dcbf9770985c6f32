// Menu of the picture window (TEZV_Picture.rc).
#pragma once

#define IDR_PICTUREMENU 301
#define IDM_PICTURE_SAVEPNG 3001
#define IDM_PICTURE_COPY 3002
#define IDM_PICTURE_CLOSE 3003
#define IDM_PICTURE_ACTUAL 3004
#define IDM_PICTURE_FIT 3005
