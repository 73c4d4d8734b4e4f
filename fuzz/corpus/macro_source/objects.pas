type TForm1 = class(TForm)
  private
    Count: Integer;
    procedure Click(Sender: TObject);
  end;
var n: Integer; o: TFuzzThing;
procedure TForm1.Click(Sender: TObject);
begin Count := Count + Thing.Size end;
begin
  o := Thing;
  n := o.Items[2] + o.Size;
  o.Items[1] := 'x';
  Thing.Size := n;
  TForm1.Click(nil);
  if 1 = 1.0 then n := 0;
  n := n + FuzzNothing
end.
