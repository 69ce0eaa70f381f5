-- Fields of an object table: a bouncing point.
local self = {px = 0, py = 0, hs = 3, vs = 2, bounces = 0}
for _ = 1, 3000000 do
  self.px = self.px + self.hs
  self.py = self.py + self.vs
  if self.px > 640 or self.px < 0 then self.hs = -self.hs; self.bounces = self.bounces + 1 end
  if self.py > 480 or self.py < 0 then self.vs = -self.vs; self.bounces = self.bounces + 1 end
end
print(string.format("%d", self.bounces + self.px + self.py))
