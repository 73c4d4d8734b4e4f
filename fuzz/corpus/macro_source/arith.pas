var i, s: Integer; x: Double; t: String;
begin
  s := 0;
  for i := 1 to 20 do s := s + i * 2 - i div 3 + i mod 5;
  x := s / 7 + 1.5;
  t := 'sum ' + FuzzText(s, '!') + ''#13#10;
  if (s > 100) and not (x < 0) then s := s shl 2 else s := s shr 1;
  Result := s
end.
