; The installer's own options, read as installer.nsi reads them (and a test
; installer that records what it read).
; Needs LogicLib.nsh.

Var Passive
Var Update
Var Relaunch
Var RelaunchArgs

; Reads the options from the text before /ARGS, token by token (so that no
; option is found inside another or inside the program's arguments), and
; keeps the text after "/ARGS " unchanged.
; In: $R0 the parameters. Out: the option variables.
!macro READ_OPTIONS UN
Function ${UN}ReadOptions
  StrCpy $Passive 0
  StrCpy $Update 0
  StrCpy $Relaunch 0
  StrCpy $RelaunchArgs ""
  StrLen $R1 $R0
  StrCpy $R2 0 ; where the next token starts
  ${Do}
    ${DoWhile} $R2 < $R1
      StrCpy $R3 $R0 1 $R2
      ${IfThen} $R3 != " " ${|} ${ExitDo} ${|}
      IntOp $R2 $R2 + 1
    ${Loop}
    ${IfThen} $R2 >= $R1 ${|} ${ExitDo} ${|}
    StrCpy $R4 $R2 ; end of the token
    ${DoWhile} $R4 < $R1
      StrCpy $R3 $R0 1 $R4
      ${IfThen} $R3 == " " ${|} ${ExitDo} ${|}
      IntOp $R4 $R4 + 1
    ${Loop}
    IntOp $R5 $R4 - $R2
    StrCpy $R6 $R0 $R5 $R2
    ${If} $R6 == "/ARGS"
      IntOp $R4 $R4 + 1
      StrCpy $RelaunchArgs $R0 "" $R4
      ${ExitDo}
    ${ElseIf} $R6 == "/P"
      StrCpy $Passive 1
    ${ElseIf} $R6 == "/UPDATE"
      StrCpy $Update 1
    ${ElseIf} $R6 == "/R"
      StrCpy $Relaunch 1
    ${EndIf}
    StrCpy $R2 $R4
  ${Loop}
FunctionEnd
!macroend
