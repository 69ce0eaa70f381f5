-- Fields of many objects, read and written in loops over all of them.
local objs = {}
for i = 0, 999 do
  objs[#objs + 1] = {px = i * 7 % 640, py = i * 13 % 480, hs = 1 + i % 3, vs = 2 - i % 5}
end
for _ = 1, 2000 do
  for k = 1, #objs do
    local o = objs[k]
    o.px = o.px + o.hs
    o.py = o.py + o.vs
    if o.px < 0 or o.px > 640 then o.hs = -o.hs end
    if o.py < 0 or o.py > 480 then o.vs = -o.vs end
  end
end
local total = 0
for k = 1, #objs do total = total + objs[k].px + objs[k].py end
print(string.format("%d", total))
