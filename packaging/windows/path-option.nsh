; sensorctl's folder on PATH: the page "Install Options" offers it; a
; silent setup (/S) takes /PATH=all (every user's PATH), /PATH=user (this
; user's) or /PATH=none. Without a choice, an update keeps that of the
; installation before it (the page shows it too), so that the uninstaller
; still knows to take the folder off PATH. SETUP_REGISTRY_KEY: the key under
; ...\CurrentVersion\Uninstall where the choice is kept.
!include FileFunc.nsh

; $R1: all, user or none, into the page's fields, which the installation reads.
Function WritePathChoice
  StrCpy $R4 "1"
  StrCpy $R5 "0"
  StrCpy $R6 "0"
  StrCmp $R1 "all" 0 +3
    StrCpy $R4 "0"
    StrCpy $R5 "1"
  StrCmp $R1 "user" 0 +3
    StrCpy $R4 "0"
    StrCpy $R6 "1"
  !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 2" "State" $R4
  !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 3" "State" $R5
  !insertmacro MUI_INSTALLOPTIONS_WRITE "NSIS.InstallOptions.ini" "Field 4" "State" $R6
FunctionEnd

; $R1: the choice the installation before this one made (none without one).
Function LastPathChoice
  StrCpy $R1 "none"
  ReadRegStr $R2 HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\${SETUP_REGISTRY_KEY}" "AddToPathAllUsers"
  ReadRegStr $R3 HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\${SETUP_REGISTRY_KEY}" "AddToPathCurrentUser"
  StrCmp $R3 "1" 0 +2
    StrCpy $R1 "user"
  StrCmp $R2 "1" 0 +2
    StrCpy $R1 "all"
FunctionEnd

!define MUI_CUSTOMFUNCTION_GUIINIT ShowLastPathChoice
Function ShowLastPathChoice
  Call LastPathChoice
  Call WritePathChoice
FunctionEnd

Section "-PATH as the command line says"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/PATH=" $R1
  IfErrors 0 pathGiven
    IfSilent 0 pathDone  ; shown, the page's choice holds
    Call LastPathChoice
    Goto pathWrite
  pathGiven:
  StrCmp $R1 "all" pathWrite
  StrCmp $R1 "user" pathWrite
  StrCmp $R1 "none" pathWrite
  MessageBox MB_OK|MB_ICONSTOP "/PATH=$R1: give /PATH=all, /PATH=user or /PATH=none" /SD IDOK
  Abort
  pathWrite:
    Call WritePathChoice
  pathDone:
SectionEnd
