; A probe installer: it reads its command line as the real installer does
; (NSIS's own switches, then ReadOptions from options.nsh), writes down what
; it read, and quits before showing or installing anything.
;   makensis -DOPTIONS=<options.nsh> -DOUTFILE=<probe.exe> probe.nsi
; The record goes to %VESKOR_PROBE_RECORD% (UTF-16), one field a line:
; silent, passive, update, relaunch, the install folder, the relaunch line
; the real installer would run, and the whole command line.

!ifndef OPTIONS | OUTFILE
  !error "OPTIONS and OUTFILE must be defined"
!endif

Unicode true
Target amd64-unicode
RequestExecutionLevel user

!include LogicLib.nsh
!include FileFunc.nsh
!include "${OPTIONS}"
!insertmacro READ_OPTIONS ""

Name "probe"
OutFile "${OUTFILE}"
InstallDir "C:\probe-default"
Page instfiles

!macro RECORD NAME VALUE
  FileWriteUTF16LE $9 "${NAME}=${VALUE}$\r$\n"
!macroend

Function .onInit
  ${GetParameters} $R0
  Call ReadOptions
  ReadEnvStr $8 VESKOR_PROBE_RECORD
  FileOpen $9 "$8.tmp" w
  StrCpy $7 0
  IfSilent 0 +2
    StrCpy $7 1
  !insertmacro RECORD silent $7
  !insertmacro RECORD passive $Passive
  !insertmacro RECORD update $Update
  !insertmacro RECORD relaunch $Relaunch
  !insertmacro RECORD instdir $INSTDIR
  StrCpy $6 '"$INSTDIR\veskor.exe" $RelaunchArgs'
  !insertmacro RECORD relaunch-line $6
  !insertmacro RECORD cmdline $CMDLINE
  FileClose $9
  Rename "$8.tmp" $8
  SetErrorLevel 0
  Quit
FunctionEnd

Section
SectionEnd
