; KELM Programmer: listor och inställningar.
; Listornas nyckelnummer är koden som skrivs till enheten. <EMPTY> lämnar ett
; nummer oanvänt, <END> avslutar listan.

[Setup]
ConfigDirectory=

[AlarmType]
0=Inbrott
1=Överfall
2=Brand
3=Teknisk
4=Dörr öppen
5=Dörr stängd
6=Sabotage
7=Trygghetslarm
8=Vattenläckage
9=Strömavbrott
10=<END>

[DoorMatSensorType]
0=Ingen
1=Trampmatta, slutande
2=Trampmatta, brytande
3=IR-detektor
4=Mikrovågsdetektor
5=<END>

; Regelns fält: startens ordningstal (1-4, 5 = sista), veckodag (1 = söndag),
; månad, timme, minut; stoppets ordningstal, veckodag, månad, timme, minut;
; justering i minuter.
; Timmen och minuten gäller enhetens lokala tid före omställningen. EU byter
; klockan 01:00 UTC, alltså 02:00 i CET, 03:00 i EET och 01:00 i WET.
; Regionen väljs efter när klockan ställs om i lokal tid, inte efter tidszonen:
; Moldavien (EET) ställer om 02:00 och 03:00 lokal tid som Centraleuropa, alltså
; region 1, inte 3; Färöarna (WET) hör till region 4, inte till Danmark i region 1.
[DaylightSaving]
0=Ingen sommartid
1=Sverige, Norge, Danmark, Centraleuropa och Moldavien
1TZ=5,1,3,2,0,5,1,10,3,0,60
2=USA och Kanada
2TZ=2,1,3,2,0,1,1,11,2,0,60
3=Finland, Baltikum, Grekland och Östeuropa (EET)
3TZ=5,1,3,3,0,5,1,10,4,0,60
4=Storbritannien, Irland, Portugal och Färöarna (WET)
4TZ=5,1,3,1,0,5,1,10,2,0,60
5=Azorerna
5TZ=5,1,3,0,0,5,1,10,1,0,60
6=<END>
