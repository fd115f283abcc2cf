; setup.exe /PATH=all puts sensorctl's folder on every user's PATH,
; /PATH=user on this user's: the choice of the page "Install Options", which
; a silent setup (/S) does not show. Without it, the page's choice holds
; (by default: not on PATH).
!include FileFunc.nsh

Section "-PATH as the command line says"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/PATH=" $R1
  IfErrors pathDone
  StrCmp $R1 "all" pathAll
  StrCmp $R1 "user" pathUser
  StrCmp $R1 "none" pathNone
  MessageBox MB_OK|MB_ICONSTOP "/PATH=$R1: give /PATH=all, /PATH=user or /PATH=none" /SD IDOK
  Abort
  pathAll:
    !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 2" "State" "0"
    !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 3" "State" "1"
    !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 4" "State" "0"
    Goto pathDone
  pathUser:
    !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 2" "State" "0"
    !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 3" "State" "0"
    !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 4" "State" "1"
    Goto pathDone
  pathNone:
    !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 2" "State" "1"
    !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 3" "State" "0"
    !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 4" "State" "0"
  pathDone:
SectionEnd
