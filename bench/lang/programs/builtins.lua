-- Calls of built-in mathematical functions.
local s = 0
for i = 0, 999999 do
  s = s + math.floor(math.sqrt(i)) + math.max(i % 7, 3) - math.abs(math.min(i % 5, 2) - 4)
end
print(string.format("%d", s))
