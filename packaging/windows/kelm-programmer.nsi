; The Windows installer of KELM Programmer: a per-machine install into Program
; Files with a Start-menu entry, .Kelm files opening in the editor, kelm.exe on
; the machine's PATH and an uninstaller listed in Apps & features.
;
; makensis -DVERSION=1.3.0.173 -DLAYOUT=<folder> -DFILES=<install list>
;          -DUNFILES=<removal list> -DOUTFILE=<setup.exe> kelm-programmer.nsi
; (packaging/windows/make-installer.sh writes both lists from the layout folder,
; so the uninstaller removes exactly the files the installer put there.)

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"
!include "WordFunc.nsh"
!include "x64.nsh"

!define PRODUCT "KELM Programmer"
!define PUBLISHER "VORN"
!define PROGID "VORN.KelmConfiguration"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define ENVIRONMENT_KEY "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
; Longer PATH values do not fit NSIS's strings: they are left untouched.
!define MAX_PATH_VALUE 1000

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\kelm-programmer.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The installer speaks the language of the PC's interface: Swedish on a
; Swedish Windows, English on every other (the first language is the fallback).
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Swedish"

LangString FileTypeName ${LANG_ENGLISH} "KELM configuration"
LangString FileTypeName ${LANG_SWEDISH} "KELM-konfiguration"
LangString PathTooLong ${LANG_ENGLISH} "The machine's PATH is too long to change safely; kelm.exe is not added to it. Start it as $\"$INSTDIR\kelm.exe$\"."
LangString PathTooLong ${LANG_SWEDISH} "Datorns PATH är för lång för att ändras säkert; kelm.exe läggs inte till där. Starta den som $\"$INSTDIR\kelm.exe$\"."
LangString DataKept ${LANG_ENGLISH} "Configurations, backups and the service log are kept."
LangString DataKept ${LANG_SWEDISH} "Konfigurationer, säkerhetskopior och servicelogg finns kvar."

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Install"
    SetOutPath "$INSTDIR"
    !include "${FILES}"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\kelm-programmer.exe" "" "$INSTDIR\kelm-programmer.exe" 0

    ; .Kelm files open in the editor.
    WriteRegStr HKLM "Software\Classes\.Kelm" "" "${PROGID}"
    WriteRegStr HKLM "Software\Classes\${PROGID}" "" "$(FileTypeName)"
    WriteRegStr HKLM "Software\Classes\${PROGID}\DefaultIcon" "" "$INSTDIR\kelm-programmer.exe,0"
    WriteRegStr HKLM "Software\Classes\${PROGID}\shell\open\command" "" '"$INSTDIR\kelm-programmer.exe" "%1"'
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    ; kelm.exe from any console: the folder joins the machine's PATH once.
    ClearErrors
    ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
    StrLen $1 $0
    ${If} ${Errors}
    ${OrIf} $1 > ${MAX_PATH_VALUE}
        DetailPrint "$(PathTooLong)"
    ${Else}
        ${WordAdd} "$0" ";" "+$INSTDIR" $2
        ${If} $2 != $0
            WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$2"
            WriteRegDWORD HKLM "${UNINSTALL_KEY}" "PathAdded" 1
            SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
        ${EndIf}
    ${EndIf}

    ; Apps & features.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kelm-programmer.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    ; Only what the installer made goes; the data folder under ProgramData and
    ; the configurations under the shared documents stay.
    !include "${UNFILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"

    Delete "$SMPROGRAMS\${PRODUCT}.lnk"

    ReadRegStr $0 HKLM "Software\Classes\.Kelm" ""
    ${If} $0 == "${PROGID}"
        DeleteRegValue HKLM "Software\Classes\.Kelm" ""
        DeleteRegKey /ifempty HKLM "Software\Classes\.Kelm"
    ${EndIf}
    DeleteRegKey HKLM "Software\Classes\${PROGID}"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    ReadRegDWORD $1 HKLM "${UNINSTALL_KEY}" "PathAdded"
    ${If} $1 == 1
        ClearErrors
        ReadRegStr $0 HKLM "${ENVIRONMENT_KEY}" "Path"
        StrLen $2 $0
        ${IfNot} ${Errors}
        ${AndIf} $2 <= ${MAX_PATH_VALUE}
            ${WordAdd} "$0" ";" "-$INSTDIR" $3
            ${If} $3 != $0
                WriteRegExpandStr HKLM "${ENVIRONMENT_KEY}" "Path" "$3"
                SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
            ${EndIf}
        ${EndIf}
    ${EndIf}

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DetailPrint "$(DataKept)"
SectionEnd
