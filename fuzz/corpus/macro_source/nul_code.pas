var s: String;
begin s := 'a'#0'b' end.