program Demo;
label done;
var a, b: Integer; arr: Variant;
function Twice(v: Integer): Integer; begin Result := v * 2 end;
procedure Exchange(var p, q: Integer); begin FuzzSwap(p, q) end;
begin
  a := 1; b := Twice(21);
  Exchange(a, b);
  arr := [1, 'two', 3.0, True];
  a := FuzzCount(arr, 2);
  repeat a := a - 1 until a <= 0;
  while b > 0 do begin b := b - 7; if b = 14 then goto done end;
  done:
  a := FuzzAbs(-3)
end.
