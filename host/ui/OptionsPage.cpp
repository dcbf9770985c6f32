// "Опции": extraction folder, plug-in folder, layout and buffer size.
#include "Pages.h"
#include "Ui.h"
#include "MainApp.h"
#include "host/core/Text.h"
#include "host/ui/res/resource.h"

// Runs the options page dialog. On WM_INITDIALOG, Handle fills the folder fields, checks one
// layout radio button and shows the buffer size, all read from the settings record. Folder buttons
// pass the work to App, and layout clicks store the mode at once. The buffer size is only read
// back and written to settings when the apply button is pressed.
void COptionsPage::ShowFolders() {
    SetItemText(Dialog, IDC_OPTIONS_EXTRACTFOLDER, App.Config().Record.ExtractFolder);
    SetItemText(Dialog, IDC_OPTIONS_PLUGINFOLDER, App.Config().Record.PluginFolder);
}

void COptionsPage::ApplyBufferSize() {
    uint32_t& size = App.Config().Record.ExtractBufferSize;
    BOOL read = FALSE;
    // The last argument FALSE parses the field as unsigned. read stays FALSE for empty or
    // non-numeric text.
    UINT typed = GetDlgItemInt(Dialog, IDC_OPTIONS_BUFFERSIZE, &read, FALSE);
    // Unreadable text keeps the stored size, while a typed 0 becomes MinBufferSize.
    if (read) size = typed ? typed : MinBufferSize;
    size = CheckedBufferSize(size);
    char text[16];
    FormatText(text, sizeof text, "%u", size);
    // Writing the checked value back makes the field show the size actually stored.
    SetItemText(Dialog, IDC_OPTIONS_BUFFERSIZE, text);
}

INT_PTR COptionsPage::Handle(UINT message, WPARAM wParam, LPARAM) {
    SettingsRecord& settings = App.Config().Record;
    if (message == WM_INITDIALOG) {
        ShowFolders();
        CheckRadioButton(Dialog, IDC_OPTIONS_LAYOUT_FOLDERS, IDC_OPTIONS_LAYOUT_FORMATS,
                         settings.LayoutMode == LayoutByFolders ? IDC_OPTIONS_LAYOUT_FOLDERS
                                                                : IDC_OPTIONS_LAYOUT_FORMATS);
        char text[16];
        FormatText(text, sizeof text, "%u", settings.ExtractBufferSize);
        SetItemText(Dialog, IDC_OPTIONS_BUFFERSIZE, text);
        // TRUE from WM_INITDIALOG lets Windows give the default control focus.
        return TRUE;
    }
    // FALSE leaves all other messages to default dialog processing.
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wParam)) {
        case IDC_OPTIONS_CHOOSE_EXTRACTFOLDER:
            App.ChooseExtractFolder();
            return TRUE;
        case IDC_OPTIONS_CHOOSE_PLUGINFOLDER:
            App.ChoosePluginFolder();
            return TRUE;
        case IDC_OPTIONS_LAYOUT_FOLDERS:
            CheckRadioButton(Dialog, IDC_OPTIONS_LAYOUT_FOLDERS, IDC_OPTIONS_LAYOUT_FORMATS,
                             IDC_OPTIONS_LAYOUT_FOLDERS);
            settings.LayoutMode = LayoutByFolders;
            return TRUE;
        case IDC_OPTIONS_LAYOUT_FORMATS:
            CheckRadioButton(Dialog, IDC_OPTIONS_LAYOUT_FOLDERS, IDC_OPTIONS_LAYOUT_FORMATS,
                             IDC_OPTIONS_LAYOUT_FORMATS);
            settings.LayoutMode = LayoutByFormats;
            return TRUE;
        case IDC_OPTIONS_APPLY:
            ApplyBufferSize();
            return TRUE;
    }
    return FALSE;
}
